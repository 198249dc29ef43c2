// The form of one credential entry: name, user name, password (shown or removed as in the
// connection dialog) and whether it is for every customer.
#pragma once

#include "core/db/credentials.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class StoredPasswordField;

class CredentialForm : public QDialog {
    Q_OBJECT

public:
    // Edits the entry, or makes a new one for the customer (0: none, then for every customer).
    CredentialForm(QWidget* parent, db::Id customer_id,
                   const std::optional<db::Credential>& record = std::nullopt);

    // The fields as save_credential takes them, the password sealed here as the connection
    // dialog seals it. Throws platform::OsError when it cannot be sealed.
    db::CredentialData values(bool others_stored) const;

    QLineEdit* name = nullptr;
    QLineEdit* username = nullptr;
    QLineEdit* password = nullptr;
    QPushButton* show_pw = nullptr;
    // Only when a password is stored.
    QPushButton* remove_pw = nullptr;
    QCheckBox* for_everyone = nullptr;

private:
    void _accept();

    db::Id customer_id_ = 0;
    db::Credential loaded_;
    StoredPasswordField* password_field_ = nullptr;
};
