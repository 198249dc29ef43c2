// The preview of an import: the file's encoding and delimiter (changeable), its first rows, a
// field for each column, what the import will do, and whether existing customers are
// completed or created anew.
#pragma once

#include "core/db/import_store.h"
#include "core/importing/column_mapping.h"
#include "core/importing/csv_table.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class ImportPreviewDialog : public QDialog {
    Q_OBJECT

public:
    // The rows shown of the file.
    static constexpr int PREVIEW_ROWS = 20;

    // `table` is the file as detected from `bytes`.
    ImportPreviewDialog(std::string bytes, importing::Table table, QWidget* parent = nullptr);

    // What "Importieren" writes, as the dialog's choices stand.
    const importing::Form& form() const { return form_; }
    db::ExistingCustomers existing() const;

    QComboBox* encoding = nullptr;
    QComboBox* delimiter = nullptr;
    QTableWidget* rows = nullptr;
    // One per column of the file, in its order.
    std::vector<QComboBox*> column_fields;
    QLabel* summary = nullptr;
    QCheckBox* always_new = nullptr;
    QPushButton* import_btn = nullptr;

private:
    // Reads the file again with the chosen encoding and delimiter.
    void _reread();
    // Shows the table's rows and a proposed field for each column.
    void _show_table();
    void _update_form();

    std::string bytes_;
    importing::Table table_;
    importing::Form form_;
    const std::vector<importing::Target> targets_ = importing::all_targets();
};
