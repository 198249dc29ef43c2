/*
 * Shows whether the team has a vault and whether this PC holds its key, and offers what is
 * possible in that state. refresh() asks the current store, then sets captions, enabled states and
 * the state line. Each action whose dialog was opened ends in refresh(), so the widgets follow
 * what the action changed. Creating a vault and removing a technician both yield a new key, which
 * goes to team::keep_key inside the dialog's check callback. The text about a finished action goes
 * to the label the owner passed in, apart from the state line here.
 */
#include "app/settings/team_vault_part.h"

#include "app/common/accessible_names.h"
#include "app/common/passphrase_dialog.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/db/customers.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/team/team_key_keeping.h"
#include "core/team/team_store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// These two captions also carry the button's state: _passphrase() and offer_after_set_up() compare
// its text with SET to tell a missing vault from one whose passphrase is still to be entered. Set
// the caption only from these constants.
const QString SET = QStringLiteral("Team-Passphrase festlegen");
const QString ENTER = QStringLiteral("Passphrase eingeben");

// Gives a sentence to append to a success message, hence the leading space, or nothing when the
// list is empty. With the names A and B the result starts " 2 Passwörter" and ends "A, B."
QString not_opened(const team::Resealed& passwords) {
    if (passwords.not_opened.empty()) {
        return {};
    }
    QStringList names;
    for (const std::string& name : passwords.not_opened) {
        names << to_qstring(name);
    }
    return QStringLiteral(" %1 Passwörter lassen sich auf diesem PC nicht öffnen und bleiben, wie "
                          "sie sind: %2.")
        .arg(names.size())
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace

// The result label stays the caller's and must live as long as actions can run. The widgets are
// made without a parent; the layouts hand them to this one, which then deletes them. refresh()
// comes last because it touches all of them.
TeamVaultPart::TeamVaultPart(QLabel* result, QWidget* parent) : QWidget(parent), result_(result) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    state = new QLabel;
    state->setObjectName("subtle");
    state->setWordWrap(true);
    layout->addWidget(state);
    passphrase = new QPushButton(ENTER);
    change = new QPushButton(QStringLiteral("Passphrase ändern"));
    login = new QComboBox;
    app::name_combo(login, QStringLiteral("Techniker des Teams"));
    remove = new QPushButton(QStringLiteral("Techniker entfernen"));
    auto* row = new QHBoxLayout;
    row->addWidget(passphrase);
    row->addWidget(change);
    row->addStretch();
    row->addWidget(login);
    row->addWidget(remove);
    layout->addLayout(row);
    connect(passphrase, &QPushButton::clicked, this, &TeamVaultPart::_passphrase);
    connect(change, &QPushButton::clicked, this, &TeamVaultPart::_change);
    connect(remove, &QPushButton::clicked, this, &TeamVaultPart::_remove);
    refresh();
}

// Null while the program works on anything other than a team store. The store is looked up anew
// for each use instead of being kept in a member.
team::TeamStore* TeamVaultPart::_store() const {
    return dynamic_cast<team::TeamStore*>(&store::current());
}

// Everything is disabled first, so the return without a team store leaves no button active. The
// three questions to the store come before the first setEnabled(true), so a failure in one of them
// leaves all four disabled too.
void TeamVaultPart::refresh() {
    for (QWidget* widget : std::initializer_list<QWidget*>{passphrase, change, login, remove}) {
        widget->setEnabled(false);
    }
    team::TeamStore* store = _store();
    if (!store) {
        state->setText(QStringLiteral("Team-Passphrase: gibt es, sobald Wartorium im Team-Modus "
                                      "mit dem Server läuft."));
        return;
    }
    try {
        const bool vault = store->vault_key_id().has_value();
        const bool here = store->has_current_key();
        const bool may = store->can_change();
        passphrase->setText(vault ? ENTER : SET);
        // Without a vault the button needs the right to change; with one it is useful only while
        // the key is missing here. A vault whose key is already on this PC therefore gives a
        // disabled "Passphrase eingeben".
        passphrase->setEnabled(!vault ? may : !here);
        change->setEnabled(here && may);
        // Cleared first, or every refresh would add the logins again. The selection falls back to
        // the first login afterwards.
        login->clear();
        for (const std::string& name : store->team_logins()) {
            login->addItem(to_qstring(name));
        }
        login->setEnabled(here && login->count() > 0);
        remove->setEnabled(here && login->count() > 0);
        state->setText(!vault ? QStringLiteral("Team-Passphrase: auf dem Server noch keine – ohne "
                                               "sie speichert das Team keine Passwörter.")
                       : here ? QStringLiteral("Team-Passphrase: auf diesem PC eingegeben.")
                              : QStringLiteral("Team-Passphrase: auf diesem PC noch nicht "
                                               "eingegeben."));
    } catch (const std::exception& error) {
        // The failure goes into the state line instead of a message box, since refresh() also runs
        // in the constructor and after each dialog.
        state->setText(app::failure_text(error));
    }
}

// Reads the button as the last refresh() left it and does not refresh by itself, so the caller has
// to do that first if the server has changed. The question is asked only when all the other
// conditions hold.
void TeamVaultPart::offer_after_set_up() {
    team::TeamStore* store = _store();
    // The state line tells of a server that cannot be asked (refresh).
    if (!store || !passphrase->isEnabled() || passphrase->text() != SET ||
        !prompts::ask_yes_no(this, QStringLiteral("Team"),
                             QStringLiteral("Der Server hat noch keine Team-Passphrase. Jetzt "
                                            "festlegen?"))) {
        return;
    }
    _set_passphrase();
}

// One slot for both captions. The refresh at the end also runs after a cancelled entry.
void TeamVaultPart::_passphrase() {
    team::TeamStore* store = _store();
    if (!store) {
        return;
    }
    if (passphrase->text() == SET) {
        _set_passphrase();
        return;
    }
    if (enter_team_passphrase(this, *store)) {
        result_->setText(QStringLiteral("Die Team-Passphrase ist eingegeben: dieser PC öffnet "
                                        "und speichert die Passwörter des Teams."));
    }
    refresh();
}

// Does not test the store for null: both callers have done so before.
void TeamVaultPart::_set_passphrase() {
    team::TeamStore* store = _store();
    PassphraseDialog dialog(PassphraseDialog::Kind::choose, SET,
                            QStringLiteral("Die Team-Passphrase schützt den Team-Schlüssel, mit "
                                           "dem alle Passwörter auf dem Server verschlüsselt "
                                           "sind. Gib sie nur den Technikern des Teams."),
                            this);
    QString done;
    // The work happens in this callback, while the dialog is still open; `done` carries the text
    // out to the code after exec(). The first argument is the old passphrase, which only the
    // change dialog uses.
    dialog.check = [&](const std::string&, const std::string& typed) {
        const team::VaultMade made = store->create_vault(typed);
        team::keep_key(settings::store(), store->server(), made.key, db::has_stored_passwords());
        done = QStringLiteral("Die Team-Passphrase ist festgelegt; %1 gespeicherte Passwörter "
                              "sind jetzt mit dem Team-Schlüssel verschlüsselt.")
                   .arg(made.passwords.sealed) +
               not_opened(made.passwords);
        return QString();
    };
    if (dialog.exec() == QDialog::Accepted) {
        result_->setText(done);
    }
    refresh();
}

// Relies on refresh() having enabled the button only with a team store and its current key. No
// keep_key here, because the key stays the same and only its passphrase changes.
void TeamVaultPart::_change() {
    team::TeamStore* store = _store();
    PassphraseDialog dialog(PassphraseDialog::Kind::change, QStringLiteral("Passphrase ändern"),
                            QStringLiteral("Der Team-Schlüssel bleibt derselbe; die anderen "
                                           "Techniker brauchen die neue Passphrase erst auf "
                                           "einem neuen PC."),
                            this);
    dialog.check = [&](const std::string& old, const std::string& typed) {
        return try_passphrase([&] { store->change_passphrase(old, typed); });
    };
    if (dialog.exec() == QDialog::Accepted) {
        result_->setText(QStringLiteral("Die Team-Passphrase ist geändert."));
    }
    refresh();
}

// Nothing is changed until the second dialog's callback runs, so cancelling either step leaves the
// team as it was. An empty list gives an empty name and ends here.
void TeamVaultPart::_remove() {
    team::TeamStore* store = _store();
    const QString name = login->currentText();
    if (name.isEmpty() ||
        !prompts::confirm_destructive(
            this, QStringLiteral("Techniker entfernen"),
            QStringLiteral("„%1“ aus dem Team nehmen? Wartorium macht dafür einen neuen "
                           "Team-Schlüssel und verschlüsselt alle Passwörter neu; die anderen "
                           "Techniker geben danach die neue Team-Passphrase ein.")
                .arg(name))) {
        return;
    }
    PassphraseDialog dialog(PassphraseDialog::Kind::choose, QStringLiteral("Neue Team-Passphrase"),
                            QStringLiteral("Die neue Passphrase für den neuen Team-Schlüssel; "
                                           "„%1“ erfährt sie nicht.")
                                .arg(name),
                            this);
    QString done;
    dialog.check = [&](const std::string&, const std::string& typed) {
        const team::Rotated rotated = store->remove_technician(to_utf8(name), typed);
        // The removal has replaced the team key, so the new one is kept on this PC at once; the
        // other technicians get it by entering the new passphrase.
        team::keep_key(settings::store(), store->server(), rotated.key, db::has_stored_passwords());
        done = QStringLiteral("„%1“ ist aus dem Team genommen; %2 Passwörter sind mit dem neuen "
                              "Team-Schlüssel verschlüsselt. Gib den anderen Technikern die neue "
                              "Team-Passphrase.")
                   .arg(name)
                   .arg(rotated.passwords.sealed) +
               not_opened(rotated.passwords);
        return QString();
    };
    if (dialog.exec() == QDialog::Accepted) {
        result_->setText(done);
    }
    refresh();
}
