// The preview of an import from other connection managers' files: the customers and
// connections found, what is left out, whether folders become customers or tags, and the
// customer of the connections outside any folder.
#pragma once

#include "core/db/import_store.h"
#include "core/importing/peers/peer_file.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

class PeerImportDialog : public QDialog {
    Q_OBJECT

public:
    // `source` names what was read ("mRemoteNG: confCons.xml"); `loose_customer` is proposed
    // for the connections outside any folder.
    PeerImportDialog(importing::PeerFile file, const QString& source, const QString& loose_customer,
                     QWidget* parent = nullptr);

    // What "Importieren" writes, as the dialog's choices stand.
    const importing::Form& form() const { return form_; }
    db::ExistingCustomers existing() const;

    // "Ordner werden Kunden" or "Ordner werden Schlagwörter"; hidden without folders.
    QComboBox* folders = nullptr;
    // Editable, with the address book's customers; hidden when every connection has a folder.
    QComboBox* loose_customer = nullptr;
    // One row per connection: customer, tags, kind, address, user name, label, password.
    QTableWidget* rows = nullptr;
    QLabel* summary = nullptr;
    QListWidget* skipped = nullptr;
    QCheckBox* always_new = nullptr;
    QPushButton* import_btn = nullptr;

private:
    void _update_form();

    importing::PeerFile file_;
    importing::Form form_;
};
