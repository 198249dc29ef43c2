#include "app/customers/stored_password_field.h"

#include "app/common/password_unlock.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/vault_failure.h"
#include "core/secret.h"
#include "core/vault.h"
#include "platform/platform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

StoredPasswordField::StoredPasswordField(QWidget* dialog, QFormLayout* form, std::string stored,
                                         std::function<std::string()> open_stored)
    : QObject(dialog), dialog_(dialog), stored_(std::move(stored)),
      open_stored_(std::move(open_stored)) {
    edit = new QLineEdit;
    form->addRow(QStringLiteral("Passwort"), edit);
    edit->setEchoMode(QLineEdit::Password);
    connect(edit, &QLineEdit::textEdited, this, [this] { shows_stored_ = false; });
    auto* actions = new QHBoxLayout;
    show = new QPushButton(QStringLiteral("anzeigen"));
    show->setCheckable(true);
    show->setAccessibleName(QStringLiteral("Passwort anzeigen"));
    connect(show, &QPushButton::toggled, this, &StoredPasswordField::_toggle_shown);
    actions->addWidget(show);
    if (!stored_.empty()) {
        edit->setPlaceholderText(QStringLiteral("unverändert"));
        remove = new QPushButton(QStringLiteral("Passwort entfernen"));
        connect(remove, &QPushButton::clicked, this, &StoredPasswordField::_remove);
        actions->addWidget(remove);
    }
    actions->addStretch();
    form->addRow(QString(), actions);
}

void StoredPasswordField::_toggle_shown(bool shown) {
    show->setText(shown ? QStringLiteral("verbergen") : QStringLiteral("anzeigen"));
    if (shown && edit->text().isEmpty() && !removed_ && !stored_.empty()) {
        const auto stay_hidden = [this] {
            const QSignalBlocker unchanged(show);
            show->setChecked(false);
            show->setText(QStringLiteral("anzeigen"));
        };
        if (!app::unlock_stored_passwords(dialog_)) {
            stay_hidden();
            return;
        }
        try {
            std::string plain = open_stored_();
            const secret::WipedOnExit wiped(plain);
            edit->setText(to_qstring(plain));
            shows_stored_ = true;
        } catch (const platform::OsError& error) {
            stay_hidden();
            prompts::warning(dialog_, QStringLiteral("Tresor"), app::undecryptable_text(error));
            return;
        }
    }
    edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void StoredPasswordField::_remove() {
    removed_ = true;
    shows_stored_ = false;
    edit->clear();
    edit->setPlaceholderText(QStringLiteral("wird entfernt"));
    remove->setEnabled(false);
}

void StoredPasswordField::set_enabled(bool enabled) {
    edit->setEnabled(enabled);
    show->setEnabled(enabled);
    if (remove) {
        remove->setEnabled(enabled && !removed_);
    }
}

std::string StoredPasswordField::sealed(bool others_stored) const {
    if (edit->text().isEmpty() || shows_stored_) {
        return removed_ ? std::string() : stored_;
    }
    std::string typed = to_utf8(edit->text());
    const secret::WipedOnExit wiped(typed);
    return vault::encrypt(typed, others_stored);
}
