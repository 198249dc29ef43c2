#include "app/settings/peer_import_dialog.h"

#include "app/common/qt_text.h"
#include "app/settings/import_choices.h"
#include "core/connectors/connection_kinds.h"
#include "core/db/customers.h"
#include "core/store/data_store.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

QString kind_label(const std::string& key) {
    const connectors::ConnectionKind* kind = connectors::find_kind(key);
    return kind ? to_qstring(kind->label) : to_qstring(key);
}

} // namespace

PeerImportDialog::PeerImportDialog(importing::PeerFile file, const QString& source,
                                   const QString& loose, QWidget* parent)
    : QDialog(parent), file_(std::move(file)) {
    setWindowTitle(QStringLiteral("Import"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    auto* read_from = new QLabel(source);
    read_from->setTextFormat(Qt::PlainText);
    layout->addWidget(read_from);

    auto* choices = new QFormLayout;
    folders = new QComboBox;
    folders->addItem(QStringLiteral("Ordner werden Kunden"),
                     static_cast<int>(importing::FolderUse::Customers));
    folders->addItem(QStringLiteral("Ordner werden Schlagwörter"),
                     static_cast<int>(importing::FolderUse::Tags));
    folders->setToolTip(QStringLiteral("Kunden: der innerste Ordner ist der Kunde, die äußeren "
                                       "werden seine Schlagwörter. Schlagwörter: jede Verbindung "
                                       "wird ein Kunde ihres Namens mit den Ordnern als "
                                       "Schlagwörtern."));
    choices->addRow(QStringLiteral("Ordner:"), folders);
    loose_customer = new QComboBox;
    loose_customer->setEditable(true);
    loose_customer->setInsertPolicy(QComboBox::NoInsert);
    try {
        for (const db::CustomerName& customer : store::current().list_customer_names()) {
            loose_customer->addItem(to_qstring(customer.name));
        }
    } catch (const std::exception&) {
        // Without the list the name is typed; the import itself reports a store that fails.
    }
    loose_customer->setCurrentText(loose);
    choices->addRow(QStringLiteral("Kunde der Verbindungen ohne Ordner:"), loose_customer);
    layout->addLayout(choices);
    const bool with_folders = importing::has_folders(file_);
    choices->setRowVisible(folders, with_folders);
    const bool loose_entries =
        std::ranges::any_of(file_.entries, [](const auto& entry) { return entry.folders.empty(); });
    choices->setRowVisible(loose_customer, loose_entries);

    rows = new QTableWidget;
    rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows->verticalHeader()->setVisible(false);
    rows->setColumnCount(7);
    rows->setHorizontalHeaderLabels({QStringLiteral("Kunde"), QStringLiteral("Schlagwörter"),
                                     QStringLiteral("Art"), QStringLiteral("Adresse"),
                                     QStringLiteral("Benutzer"), QStringLiteral("Bezeichnung"),
                                     QStringLiteral("Passwort")});
    layout->addWidget(rows, 1);

    summary = new QLabel;
    summary->setObjectName("importSummary");
    summary->setWordWrap(true);
    layout->addWidget(summary);
    layout->addWidget(new QLabel(QStringLiteral("Nicht übernommen:")));
    skipped = new QListWidget;
    skipped->setMaximumHeight(120);
    layout->addWidget(skipped);
    always_new = import_choices::add_always_new(*layout);
    import_btn = import_choices::add_buttons(*this, *layout);

    connect(folders, &QComboBox::currentIndexChanged, this, &PeerImportDialog::_update_form);
    connect(loose_customer, &QComboBox::currentTextChanged, this, &PeerImportDialog::_update_form);
    _update_form();
}

db::ExistingCustomers PeerImportDialog::existing() const {
    return import_choices::existing(*always_new);
}

void PeerImportDialog::_update_form() {
    const auto use = static_cast<importing::FolderUse>(folders->currentData().toInt());
    form_ = importing::peer_form(file_, use, loose_customer->currentText().toStdString());
    loose_customer->setEnabled(use == importing::FolderUse::Customers);
    rows->setRowCount(static_cast<int>(importing::connection_count(form_)));
    int row = 0;
    for (const importing::Customer& customer : form_.customers) {
        for (const db::ConnectionData& connection : customer.connections) {
            const QString cells[] = {to_qstring(customer.data.name.value_or("")),
                                     to_qstring(customer.data.tags),
                                     kind_label(connection.type),
                                     to_qstring(connection.address.value_or("")),
                                     to_qstring(connection.username),
                                     to_qstring(connection.label),
                                     connection.password_enc.empty() ? QString()
                                                                     : QStringLiteral("ja")};
            for (int column = 0; column < rows->columnCount(); ++column) {
                rows->setItem(row, column, new QTableWidgetItem(cells[column]));
            }
            ++row;
        }
    }
    rows->resizeColumnsToContents();
    summary->setText(to_qstring(importing::summary_line(form_)));
    skipped->clear();
    for (const importing::Skipped& item : form_.skipped) {
        skipped->addItem(to_qstring(importing::skipped_line(item)));
    }
    import_btn->setEnabled(!form_.customers.empty());
}
