#include "app/settings/import_preview_dialog.h"

#include "app/common/qt_text.h"
#include "app/settings/import_choices.h"
#include "core/db/csv_format.h"
#include "core/text_encoding.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The row of the table that holds the field choices; the file's rows follow it.
constexpr int CHOICE_ROW = 0;

} // namespace

ImportPreviewDialog::ImportPreviewDialog(std::string bytes, importing::Table table, QWidget* parent)
    : QDialog(parent), bytes_(std::move(bytes)), table_(std::move(table)) {
    setWindowTitle(QStringLiteral("Import"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    encoding = new QComboBox;
    for (const text_encoding::Encoding known : text_encoding::ENCODINGS) {
        encoding->addItem(to_qstring(text_encoding::name(known)), static_cast<int>(known));
    }
    delimiter = new QComboBox;
    for (const char known : csv_format::DELIMITERS) {
        delimiter->addItem(to_qstring(importing::delimiter_name(known)), QChar(known));
    }
    form->addRow(QStringLiteral("Kodierung:"), encoding);
    form->addRow(QStringLiteral("Trennzeichen:"), delimiter);
    layout->addLayout(form);

    rows = new QTableWidget;
    rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows->verticalHeader()->setVisible(false);
    layout->addWidget(rows, 1);

    summary = new QLabel;
    summary->setObjectName("importSummary");
    summary->setWordWrap(true);
    layout->addWidget(summary);
    always_new = import_choices::add_always_new(*layout);
    import_btn = import_choices::add_buttons(*this, *layout);

    connect(encoding, &QComboBox::currentIndexChanged, this, &ImportPreviewDialog::_reread);
    connect(delimiter, &QComboBox::currentIndexChanged, this, &ImportPreviewDialog::_reread);
    _show_table();
}

db::ExistingCustomers ImportPreviewDialog::existing() const {
    return import_choices::existing(*always_new);
}

void ImportPreviewDialog::_reread() {
    importing::TableChoice choice;
    choice.encoding = static_cast<text_encoding::Encoding>(encoding->currentData().toInt());
    choice.delimiter = static_cast<char>(delimiter->currentData().toChar().unicode());
    try {
        table_ = importing::read_table(bytes_, choice);
    } catch (const std::exception& error) {
        // The file stays unreadable this way until another choice reads it.
        rows->clear();
        rows->setRowCount(0);
        rows->setColumnCount(0);
        column_fields.clear();
        form_ = {};
        summary->setText(QStringLiteral("So nicht lesbar: %1").arg(to_qstring(error.what())));
        import_btn->setEnabled(false);
        return;
    }
    _show_table();
}

void ImportPreviewDialog::_show_table() {
    {
        const QSignalBlocker encoding_blocker(encoding);
        const QSignalBlocker delimiter_blocker(delimiter);
        encoding->setCurrentIndex(encoding->findData(static_cast<int>(table_.encoding)));
        delimiter->setCurrentIndex(delimiter->findData(QChar(table_.delimiter)));
    }
    const std::vector<std::string>& header = table_.records.front().cells;
    const auto shown =
        static_cast<int>(std::min<std::size_t>(table_.records.size() - 1, PREVIEW_ROWS));
    rows->clear();
    rows->setColumnCount(static_cast<int>(header.size()));
    rows->setRowCount(shown + 1);
    QStringList titles;
    for (const std::string& cell : header) {
        titles << to_qstring(cell);
    }
    rows->setHorizontalHeaderLabels(titles);
    for (int row = 0; row < shown; ++row) {
        const std::vector<std::string>& cells =
            table_.records[static_cast<std::size_t>(row) + 1].cells;
        for (std::size_t column = 0; column < cells.size() && column < header.size(); ++column) {
            rows->setItem(row + 1, static_cast<int>(column),
                          new QTableWidgetItem(to_qstring(cells[column])));
        }
    }
    column_fields.clear();
    const importing::Mapping proposed = importing::propose_mapping(header);
    for (std::size_t column = 0; column < header.size(); ++column) {
        auto* choice = new QComboBox;
        choice->setAccessibleName(
            QStringLiteral("Feld der Spalte %1").arg(titles[static_cast<int>(column)]));
        for (const importing::Target& target : targets_) {
            choice->addItem(to_qstring(importing::target_label(target)));
        }
        const auto at = std::find(targets_.begin(), targets_.end(), proposed[column]);
        choice->setCurrentIndex(static_cast<int>(at - targets_.begin()));
        connect(choice, &QComboBox::currentIndexChanged, this, &ImportPreviewDialog::_update_form);
        rows->setCellWidget(CHOICE_ROW, static_cast<int>(column), choice);
        column_fields.push_back(choice);
    }
    rows->resizeColumnsToContents();
    _update_form();
}

void ImportPreviewDialog::_update_form() {
    importing::Mapping mapping;
    for (const QComboBox* choice : column_fields) {
        mapping.push_back(targets_[static_cast<std::size_t>(choice->currentIndex())]);
    }
    form_ = importing::read_rows(table_.records, mapping);
    summary->setText(to_qstring(importing::summary_line(form_)));
    import_btn->setEnabled(!form_.customers.empty());
}
