// The register of invoices: number, customer, date, amount and state, filtered by state,
// customer and year; an invoice's PDF is opened again from what was kept when it was made, and
// an open one is marked paid or cancelled.
#pragma once

#include "app/reports/stored_invoice.h"
#include "core/db/records.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;

class InvoicesPage : public QWidget {
    Q_OBJECT

public:
    explicit InvoicesPage(QWidget* parent = nullptr);

    // Lists the invoices that pass the filters, keeping the chosen one while it is listed.
    void refresh();
    // Loads anew what changed in the data since, while the page is shown.
    void data_changed();
    void open_pdf();
    void mark_paid();
    void cancel();

    QComboBox* state = nullptr;
    QComboBox* customer = nullptr;
    QComboBox* year = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* pdf_button = nullptr;
    QPushButton* paid_button = nullptr;
    QPushButton* cancel_button = nullptr;
    // The invoices listed; row i of the table shows invoices[i].
    std::vector<db::Invoice> invoices;
    // Writes the PDF of "PDF öffnen".
    app::SheetWriter write_sheet;

signals:
    // A short message for the status bar.
    void notice(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The customers and years of all invoices in the filters, the choices kept where they exist.
    void _reload_filters();
    void _catch_up();
    // The chosen invoice; nothing when no row is chosen.
    const db::Invoice* _chosen() const;
    void _enable_actions();

    std::optional<std::uint64_t> loaded_at_;
};
