// The credential entries ("Zugangsdaten") a customer's connections may use: the list of the
// customer's own and every customer's, and adding, editing and deleting them. Every change is
// stored at once; a change reaches every connection that uses the entry.
#pragma once

#include "core/db/records.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QPushButton;

// The question before deleting an entry that connections use, naming them.
QString credential_delete_question(const db::Credential& credential,
                                   const std::vector<db::CredentialUse>& uses);

class CredentialsDialog : public QDialog {
    Q_OBJECT

public:
    // For the customer's connections; customer 0: the entries for every customer only.
    CredentialsDialog(QWidget* parent, db::Id customer_id, const QString& customer_name);

    void add_credential();
    // The selected entry.
    void edit_credential();
    void delete_credential();

    QListWidget* list = nullptr;
    QPushButton* add_button = nullptr;
    QPushButton* edit_button = nullptr;
    QPushButton* delete_button = nullptr;

private:
    // Reads the entries anew; an empty list when the read fails.
    void _reload();
    std::optional<db::Credential> _selected() const;
    bool _reported(const QString& what, const std::function<void()>& action);
    void _save(const class CredentialForm& form, std::optional<db::Id> credential_id);

    db::Id customer_id_ = 0;
    std::vector<db::Credential> credentials_;
};
