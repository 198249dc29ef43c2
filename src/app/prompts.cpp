/*
 * Puts questions, notices, file choices and text inputs to the user through Qt's dialogs, or hands
 * them to one installed responder instead. Each prompt function first tests that shared responder;
 * when it is set, the call is packed into a Request, no dialog opens, and any result comes from
 * the reply string. A responder therefore has to be set before the first prompt it is meant to
 * catch.
 */
#include "app/prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace prompts {

namespace {
// Built on first use, so it exists whenever set_responder is called, even during static
// initialisation.
Responder& responder() {
    static Responder installed;
    return installed;
}

QString answer(const Request& request) {
    return responder()(request);
}
} // namespace

void set_responder(Responder new_responder) {
    responder() = std::move(new_responder);
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    if (responder()) {
        // Only the exact reply "yes" counts as consent; "Yes" or an empty reply means no.
        return answer({Kind::Question, title, text, {}}) == QLatin1String("yes");
    }
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void information(QWidget* parent, const QString& title, const QString& text) {
    if (responder()) {
        answer({Kind::Information, title, text, {}});
        return;
    }
    QMessageBox::information(parent, title, text);
}

void warning(QWidget* parent, const QString& title, const QString& text) {
    if (responder()) {
        answer({Kind::Warning, title, text, {}});
        return;
    }
    QMessageBox::warning(parent, title, text);
}

void critical(QWidget* parent, const QString& title, const QString& text) {
    if (responder()) {
        answer({Kind::Critical, title, text, {}});
        return;
    }
    QMessageBox::critical(parent, title, text);
}

QString open_file(QWidget* parent, const QString& title, const QString& start,
                  const QString& filter) {
    if (responder()) {
        return answer({Kind::OpenFile, title, start, filter});
    }
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QString save_file(QWidget* parent, const QString& title, const QString& start,
                  const QString& filter) {
    if (responder()) {
        return answer({Kind::SaveFile, title, start, filter});
    }
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

std::optional<QString> get_text(QWidget* parent, const QString& title, const QString& label,
                                const QString& value) {
    if (responder()) {
        QString entered = answer({Kind::Text, title, label, {}, value});
        // A null reply stands for cancelling, while an empty but non-null one is an entered empty
        // text.
        return entered.isNull() ? std::nullopt : std::optional<QString>(std::move(entered));
    }
    bool ok = false;
    // The dialog's label reads "&" as a mnemonic; user text in it (a customer's name) must not.
    QString literal_label = label;
    literal_label.replace(QLatin1Char('&'), QLatin1String("&&"));
    QString entered =
        QInputDialog::getText(parent, title, literal_label, QLineEdit::Normal, value, &ok);
    // The flag, not the text, tells a cancelled dialog from a confirmed empty text.
    return ok ? std::optional<QString>(std::move(entered)) : std::nullopt;
}

} // namespace prompts
