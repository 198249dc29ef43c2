// The dialog for one remote connection with its user name and password.
#pragma once

#include "core/db/customers.h"

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;

class ConnectionDialog : public QDialog {
    Q_OBJECT

public:
    // Edits the given connection, or makes a new one.
    explicit ConnectionDialog(QWidget* parent,
                              const std::optional<db::Connection>& record = std::nullopt);

    // The fields as save_connection takes them. A typed password is encrypted here, so it
    // leaves the dialog only protected; an empty password field keeps the stored one.
    // `others_stored`: whether other connections hold protected passwords (vault::encrypt).
    // Throws platform::OsError when the password cannot be encrypted.
    db::ConnectionData values(bool others_stored) const;

    QComboBox* type = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* label = nullptr;
    QLineEdit* username = nullptr;
    QLineEdit* password = nullptr;

private:
    void _type_changed();
    void _accept();

    std::string _old_pw_enc;
};
