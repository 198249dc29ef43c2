#include "app/common/prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace prompts {

namespace {
Responder& responder() {
    static Responder installed;
    return installed;
}

QString answer(const Request& request) {
    return responder()(request);
}

// A box whose text shows as typed: names and addresses in it are never read as markup.
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton safe = QMessageBox::NoButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (safe != QMessageBox::NoButton) {
        box.setDefaultButton(safe);
        box.setEscapeButton(safe);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// A Yes/No question; a destructive one has "Nein" as its default and Escape answer.
bool ask(QWidget* parent, const QString& title, const QString& text, bool destructive) {
    if (responder()) {
        Request request{Kind::Question, title, text, {}};
        request.destructive = destructive;
        return answer(request) == QLatin1String("yes");
    }
    return show_box(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    destructive ? QMessageBox::No : QMessageBox::NoButton) == QMessageBox::Yes;
}
} // namespace

void set_responder(Responder new_responder) {
    responder() = std::move(new_responder);
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return ask(parent, title, text, false);
}

bool confirm_destructive(QWidget* parent, const QString& title, const QString& text) {
    return ask(parent, title, text, true);
}

bool choose(QWidget* parent, const QString& title, const QString& text, const QString& first,
            const QString& second) {
    if (responder()) {
        Request request{Kind::Question, title, text, {}};
        request.buttons = {first, second};
        return answer(request) == QLatin1String("yes");
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* chosen = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* other = box.addButton(second, QMessageBox::RejectRole);
    box.setDefaultButton(chosen);
    box.setEscapeButton(other);
    box.exec();
    return box.clickedButton() == chosen;
}

void information(QWidget* parent, const QString& title, const QString& text) {
    if (responder()) {
        answer({Kind::Information, title, text, {}});
        return;
    }
    show_box(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

void warning(QWidget* parent, const QString& title, const QString& text) {
    if (responder()) {
        answer({Kind::Warning, title, text, {}});
        return;
    }
    show_box(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void critical(QWidget* parent, const QString& title, const QString& text) {
    if (responder()) {
        answer({Kind::Critical, title, text, {}});
        return;
    }
    show_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

QString open_file(QWidget* parent, const QString& title, const QString& start,
                  const QString& filter) {
    if (responder()) {
        return answer({Kind::OpenFile, title, start, filter});
    }
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QStringList open_files(QWidget* parent, const QString& title, const QString& start,
                       const QString& filter) {
    if (responder()) {
        return answer({Kind::OpenFile, title, start, filter})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return QFileDialog::getOpenFileNames(parent, title, start, filter);
}

QString save_file(QWidget* parent, const QString& title, const QString& start,
                  const QString& filter) {
    if (responder()) {
        return answer({Kind::SaveFile, title, start, filter});
    }
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

QString choose_folder(QWidget* parent, const QString& title, const QString& start) {
    if (responder()) {
        return answer({Kind::Folder, title, start, {}});
    }
    return QFileDialog::getExistingDirectory(parent, title, start);
}

std::optional<QString> get_text(QWidget* parent, const QString& title, const QString& label,
                                const QString& value) {
    if (responder()) {
        QString entered = answer({Kind::Text, title, label, {}, value});
        return entered.isNull() ? std::nullopt : std::optional<QString>(std::move(entered));
    }
    // The dialog's label reads "&" as a mnemonic and markup as rich text; user text in it (a
    // customer's name) must show as typed.
    QString literal_label = label;
    literal_label.replace(QLatin1Char('&'), QLatin1String("&&"));
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(literal_label);
    dialog.setTextValue(value);
    if (auto* shown = dialog.findChild<QLabel*>()) {
        shown->setTextFormat(Qt::PlainText);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

std::optional<QString> get_password(QWidget* parent, const QString& title, const QString& label) {
    if (responder()) {
        QString entered = answer({Kind::Text, title, label, {}});
        return entered.isNull() ? std::nullopt : std::optional<QString>(std::move(entered));
    }
    bool accepted = false;
    QString entered =
        QInputDialog::getText(parent, title, label, QLineEdit::Password, {}, &accepted);
    return accepted ? std::optional<QString>(std::move(entered)) : std::nullopt;
}

} // namespace prompts
