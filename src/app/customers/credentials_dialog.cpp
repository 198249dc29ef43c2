/*
 * Lists the credential entries of one customer, or those for everyone when the customer id is 0,
 * and lets them be added, edited and deleted. Each action takes a copy of the selected entry, runs
 * its form or question, calls the store through _reported and then rebuilds the list with _reload.
 * The widget's rows and credentials_ share one order, which is how a selected row leads back to
 * its entry. Changes reach the store at once, so closing the dialog neither saves nor discards
 * anything.
 */
#include "app/customers/credentials_dialog.h"

#include "app/common/change_rights.h"
#include "app/common/dialog_helpers.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/customers/credential_form.h"
#include "core/store/data_store.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// How many connections the question names before it ends the list with "…".
constexpr std::size_t USES_NAMED = 5;

QString shown_name(const db::Credential& credential) {
    const QString name = to_qstring(credential.name);
    return credential.customer_id ? name : name + QStringLiteral(" (für alle Kunden)");
}
} // namespace

// An unused entry gets a plain question. Otherwise the full number of uses is told but at most
// USES_NAMED are listed: with 7 uses the text says 7, names the first five and ends in ", …",
// while with exactly 5 it names all and ends in a full stop.
QString credential_delete_question(const db::Credential& credential,
                                   const std::vector<db::CredentialUse>& uses) {
    const QString name = to_qstring(credential.name);
    if (uses.empty()) {
        return QStringLiteral("Zugangsdaten „%1“ löschen?").arg(name);
    }
    QStringList named;
    for (std::size_t index = 0; index < uses.size() && index < USES_NAMED; ++index) {
        named << to_qstring(uses[index].customer) + QStringLiteral(" · ") +
                     to_qstring(uses[index].connection);
    }
    const QString count = uses.size() == 1 ? QStringLiteral("1 Verbindung")
                                           : QStringLiteral("%1 Verbindungen").arg(uses.size());
    const QString listed = named.join(QStringLiteral(", ")) +
                           (uses.size() > USES_NAMED ? QStringLiteral(", …") : QStringLiteral("."));
    // One arg call with three values replaces the markers in a single pass, so a name that itself
    // contains %2 is not filled in again.
    return QStringLiteral("„%1“ wird von %2 benutzt: %3 Trotzdem löschen? Die Verbindungen "
                          "behalten dann ihre eigenen Angaben.")
        .arg(name, count, listed);
}

CredentialsDialog::CredentialsDialog(QWidget* parent, db::Id customer_id,
                                     const QString& customer_name)
    : QDialog(parent), customer_id_(customer_id) {
    setWindowTitle(customer_id == 0 ? QStringLiteral("Zugangsdaten für alle Kunden")
                   : customer_name.isEmpty()
                       ? QStringLiteral("Zugangsdaten")
                       : QStringLiteral("Zugangsdaten – %1").arg(customer_name));
    auto* layout = new QVBoxLayout(this);
    list = new QListWidget;
    layout->addWidget(list);

    // A login that may not change data sees the entries only.
    const bool changes = app::may_change();
    // Without the right to change data, a double click must not open the form either.
    if (changes) {
        connect(list, &QListWidget::itemDoubleClicked, this, &CredentialsDialog::edit_credential);
    }
    const dialogs::ListActions actions = dialogs::add_list_actions(this, layout, changes);
    add_button = actions.add;
    edit_button = actions.edit;
    delete_button = actions.remove;
    // The buttons are used here and in _reload without a null check, so add_list_actions has to
    // return all three even when changes is false.
    connect(add_button, &QPushButton::clicked, this, &CredentialsDialog::add_credential);
    connect(edit_button, &QPushButton::clicked, this, &CredentialsDialog::edit_credential);
    connect(delete_button, &QPushButton::clicked, this, &CredentialsDialog::delete_credential);

    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        edit_button->setEnabled(_selected().has_value());
        delete_button->setEnabled(_selected().has_value());
    });
    resize(460, 300);
    // Runs last, as it needs both the list and the buttons.
    _reload();
}

// Gives the store calls one parent and box title. Callers use the result to tell whether the
// action went through.
bool CredentialsDialog::_reported(const QString& what, const std::function<void()>& action) {
    return app::run_reported(this, QStringLiteral("Zugangsdaten"), what, action);
}

void CredentialsDialog::_reload() {
    if (!_reported(QStringLiteral("Die Zugangsdaten konnten nicht gelesen werden"), [&] {
            credentials_ = customer_id_ == 0 ? store::current().list_global_credentials()
                                             : store::current().list_credentials(customer_id_);
        })) {
        // A failed read empties the entries too, so that none from an earlier load remain behind
        // an empty list.
        credentials_.clear();
    }
    list->clear();
    for (const db::Credential& credential : credentials_) {
        list->addItem(QStringLiteral("🔑 ") + shown_name(credential));
    }
    list->clearSelection();
    // Set directly because no selection signal comes when nothing was selected before, as on the
    // first load.
    edit_button->setEnabled(false);
    delete_button->setEnabled(false);
}

// Returns a copy, so the entry stays usable while a form is open and after _reload has replaced
// credentials_. No selection, or a row outside the entries, gives nothing.
std::optional<db::Credential> CredentialsDialog::_selected() const {
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    const int row = list->row(chosen.front());
    return row >= 0 && row < static_cast<int>(credentials_.size())
               ? std::optional(credentials_[static_cast<std::size_t>(row)])
               : std::nullopt;
}

void CredentialsDialog::_save(const CredentialForm& form, std::optional<db::Id> credential_id) {
    // Sealing happens inside the reported action, so an error thrown by values() takes the same
    // path as one from the store. Whether other passwords are stored has to be known before
    // sealing.
    _reported(QStringLiteral("Die Zugangsdaten konnten nicht gespeichert werden"), [&] {
        const bool others_stored = store::current().has_stored_passwords();
        store::current().save_credential(form.values(others_stored), credential_id);
    });
    // Reloads after a failure as well, so the list shows what is really stored.
    _reload();
}

void CredentialsDialog::add_credential() {
    CredentialForm form(this, customer_id_);
    if (form.exec() == QDialog::Accepted) {
        _save(form, std::nullopt);
    }
}

void CredentialsDialog::edit_credential() {
    const std::optional<db::Credential> credential = _selected();
    if (!credential) {
        return;
    }
    CredentialForm form(this, customer_id_, credential);
    if (form.exec() == QDialog::Accepted) {
        _save(form, credential->id);
    }
}

void CredentialsDialog::delete_credential() {
    const std::optional<db::Credential> credential = _selected();
    std::vector<db::CredentialUse> uses;
    // The order matters: the lambda dereferences the credential, and the question needs the uses.
    // If they cannot be read, nothing is asked and nothing is deleted.
    if (!credential ||
        !_reported(QStringLiteral("Die Zugangsdaten konnten nicht gelesen werden"),
                   [&] { uses = store::current().credential_uses(credential->id); }) ||
        !prompts::confirm_destructive(this, QStringLiteral("Zugangsdaten löschen"),
                                      credential_delete_question(*credential, uses))) {
        return;
    }
    _reported(QStringLiteral("Die Zugangsdaten konnten nicht gelöscht werden"),
              [&] { store::current().delete_credential(credential->id, credential->version); });
    _reload();
}
