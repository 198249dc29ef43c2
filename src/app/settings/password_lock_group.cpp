#include "app/settings/password_lock_group.h"

#include "app/common/password_unlock.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/password_lock_settings.h"
#include "core/secret.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "platform/platform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString TITLE = QStringLiteral("Passwortsperre");

password_lock::Setting stored_setting() {
    return password_lock::load(settings::store(), store::current().is_team());
}
} // namespace

PasswordLockGroup::PasswordLockGroup(QWidget* parent) : QGroupBox(TITLE, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    on = new QCheckBox(QStringLiteral("Gespeicherte Passwörter sperren nach"));
    minutes = new QSpinBox;
    minutes->setRange(password_lock::FEWEST_MINUTES, password_lock::MOST_MINUTES);
    minutes->setAccessibleName(QStringLiteral("Minuten ohne Eingabe bis zur Sperre"));
    row->addWidget(on);
    row->addWidget(minutes);
    row->addWidget(new QLabel(QStringLiteral("Minuten ohne Eingabe")));
    row->addStretch();
    layout->addLayout(row);

    hint = new QLabel;
    hint->setObjectName("subtle");
    hint->setWordWrap(true);
    layout->addWidget(hint);

    if (!platform::account_check_available()) {
        auto* form = new QFormLayout;
        master_password = new QLineEdit;
        master_password->setEchoMode(QLineEdit::Password);
        master_password->setAccessibleName(QStringLiteral("Master-Passwort"));
        set_master = new QPushButton(QStringLiteral("Master-Passwort setzen"));
        set_master->setEnabled(platform::password_hash_available());
        auto* master_row = new QHBoxLayout;
        master_row->addWidget(master_password, 1);
        master_row->addWidget(set_master);
        form->addRow(QStringLiteral("Master-Passwort"), master_row);
        layout->addLayout(form);
        connect(set_master, &QPushButton::clicked, this, &PasswordLockGroup::_set_master_password);
    }

    _show_stored();
    connect(on, &QCheckBox::toggled, this, &PasswordLockGroup::_save);
    connect(minutes, &QSpinBox::editingFinished, this, &PasswordLockGroup::_save);
}

void PasswordLockGroup::_show_stored() {
    const password_lock::Setting stored = stored_setting();
    const bool possible = app::password_lock_possible();
    const QSignalBlocker quiet_on(on);
    const QSignalBlocker quiet_minutes(minutes);
    on->setChecked(stored.on && possible);
    on->setEnabled(possible);
    minutes->setValue(stored.minutes);
    minutes->setEnabled(possible);
    hint->setText(app::unlock_description());
}

void PasswordLockGroup::_save() {
    const password_lock::Setting stored = stored_setting();
    const password_lock::Setting wanted{on->isChecked(), minutes->value()};
    if (wanted == stored) {
        return;
    }
    const bool loosens =
        (stored.on && !wanted.on) || (wanted.on && wanted.minutes > stored.minutes);
    if ((loosens && !app::unlock_stored_passwords(this)) ||
        !app::run_reported(this, TITLE,
                           QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                           [&] { password_lock::save(settings::store(), wanted); })) {
        _show_stored();
    }
}

void PasswordLockGroup::_set_master_password() {
    std::string typed = to_utf8(master_password->text());
    const secret::WipedOnExit wiped(typed);
    master_password->clear();
    if (typed.empty()) {
        prompts::warning(this, TITLE, QStringLiteral("Gib zuerst ein Master-Passwort ein."));
        return;
    }
    // Only who knows the present one may put another in its place.
    if (password_lock::has_master_password(settings::store())) {
        std::optional<QString> present =
            prompts::get_password(this, TITLE, QStringLiteral("Bisheriges Master-Passwort:"));
        if (!present) {
            return;
        }
        std::string plain = to_utf8(*present);
        const secret::WipedOnExit wiped_present(plain);
        if (!password_lock::is_master_password(settings::store(), plain)) {
            prompts::warning(this, TITLE, QStringLiteral("Das Passwort stimmt nicht."));
            return;
        }
    }
    if (app::run_reported(this, TITLE,
                          QStringLiteral("Das Master-Passwort konnte nicht gespeichert werden"),
                          [&] { password_lock::set_master_password(settings::store(), typed); })) {
        prompts::information(this, TITLE, QStringLiteral("Das Master-Passwort ist gesetzt."));
    }
    _show_stored();
}
