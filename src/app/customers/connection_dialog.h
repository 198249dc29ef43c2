// The dialog for one remote connection with its user name and password.
#pragma once

#include "core/db/customers.h"

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;
class StoredPasswordField;
class QLineEdit;
class QPushButton;

class ConnectionDialog : public QDialog {
    Q_OBJECT

public:
    // Edits the given connection, or makes a new one for the customer; its credential entries
    // are offered beside its own user name and password.
    explicit ConnectionDialog(QWidget* parent,
                              const std::optional<db::Connection>& record = std::nullopt,
                              db::Id customer_id = 0);

    // The fields as save_connection takes them. A typed password is encrypted here, so it
    // leaves the dialog only protected; an empty password field keeps the stored one unless
    // it was removed, and so does the stored password shown and left as it is.
    // `others_stored`: whether other connections hold protected passwords (vault::encrypt).
    // Throws platform::OsError when the password cannot be encrypted.
    db::ConnectionData values(bool others_stored) const;

    QComboBox* type = nullptr;
    // "Eigene Angaben", then the entries by name; the own fields are disabled while an entry
    // is chosen.
    QComboBox* credential = nullptr;
    // Opens the customer's entries; hidden for a login that may not change data.
    QPushButton* manage_credentials = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* label = nullptr;
    QLineEdit* username = nullptr;
    QLineEdit* password = nullptr;
    // Shows the password field's text; on an empty field, the stored password first.
    QPushButton* show_pw = nullptr;
    // Only when a password is stored: the saved connection then has none.
    QPushButton* remove_pw = nullptr;

private:
    void _type_changed();
    void _accept();
    // Fills the choice of entries anew, keeping the one chosen while it still exists.
    void _load_credentials(std::optional<db::Id> chosen);
    void _credential_chosen();
    void _manage_credentials();

    // The connection as loaded; an empty one for a new connection.
    db::Connection loaded_;
    db::Id customer_id_ = 0;
    StoredPasswordField* password_field_ = nullptr;
};
