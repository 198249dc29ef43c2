#include "app/reports/invoice_pdf.h"

#include "app/common/qt_text.h"
#include "app/reports/report_pdf.h"
#include "core/session_billing.h"

#include <QStringList>

namespace app {

namespace {

QString money(const std::string& currency, billing::Cents cents) {
    return to_qstring(currency) + QStringLiteral(" ") + to_qstring(billing::format_amount(cents));
}

std::vector<TableColumn> invoice_columns() {
    return {{QStringLiteral("Datum")},
            {QStringLiteral("Start")},
            {QStringLiteral("Min."), true},
            {QStringLiteral("Verr."), true},
            {QStringLiteral("Std."), true},
            {QStringLiteral("Betrag"), true},
            {QStringLiteral("Kunde"), false, true},
            {QStringLiteral("Tätigkeit"), false, true}};
}

// The cells of one invoice line, in the order of invoice_columns.
QStringList invoice_cells(const reports::Row& row, const std::string& currency) {
    return {to_qstring(reports::date_text(row)),
            to_qstring(reports::start_text(row)),
            to_qstring(reports::minutes_text(row)),
            to_qstring(reports::billable_text(row)),
            to_qstring(reports::hours_text(row)),
            row.billed.amount ? money(currency, *row.billed.amount) : QStringLiteral("–"),
            to_qstring(row.session->customer),
            to_qstring(row.session->note)};
}

QString total_text(const QString& label, const std::vector<reports::Row>& rows,
                   const std::string& currency) {
    const reports::BilledTotals billed = reports::billed_totals(rows);
    return label + QStringLiteral(": ") + to_qstring(billing::format_hours(billed.hours)) +
           QStringLiteral(" h verrechenbar · ") + money(currency, billed.amount) +
           QStringLiteral(" (") + QString::number(rows.size()) + QStringLiteral(" Sitzungen)");
}

// One table of sessions, oldest first (rows come newest first, as listed).
void add_sessions(PagedTable& document, const std::vector<reports::Row>& rows,
                  const std::string& currency) {
    document.add_table(rows.size(), [&rows, &currency](std::size_t row) {
        return invoice_cells(rows[rows.size() - 1 - row], currency);
    });
}

// The listed sessions that this invoice does not bill, when there are any.
void add_left_out(PagedTable& document, const reports::Invoice& invoice) {
    QStringList parts;
    if (invoice.already_invoiced > 0) {
        parts << QStringLiteral("%1 bereits verrechnete").arg(invoice.already_invoiced);
    }
    if (invoice.running > 0) {
        parts << QStringLiteral("%1 laufende").arg(invoice.running);
    }
    if (!parts.isEmpty()) {
        document.add_text(QStringLiteral("Nicht in dieser Abrechnung: %1 Sitzungen.")
                              .arg(parts.join(QStringLiteral(" und "))));
    }
    if (invoice.without_customer > 0) {
        document.add_text(QStringLiteral("Nicht in dieser Abrechnung: %1 Sitzungen ohne Kunde; "
                                         "sie werden abgerechnet, sobald sie einem Kunden "
                                         "zugeordnet sind.")
                              .arg(invoice.without_customer));
    }
}

} // namespace

PagedTable invoice_document(const reports::Invoice& invoice, QDate from, QDate to,
                            const std::optional<QString>& customer) {
    const std::vector<reports::Row>& rows = invoice.billed.rows();
    const std::string& currency = invoice.billed.currency();
    PagedTable document(QStringLiteral("Abrechnung Fernwartung"), invoice_columns());
    document.add_text(report_range_text(from, to, customer));
    if (customer) {
        add_sessions(document, rows, currency);
        document.add_text(total_text(QStringLiteral("Total"), rows, currency), TextStyle::Total);
    } else {
        for (const std::vector<reports::Row>& sessions : invoice.by_customer) {
            const QString name = to_qstring(sessions.front().session->customer).simplified();
            document.add_text(name, TextStyle::Section);
            add_sessions(document, sessions, currency);
            document.add_text(total_text(QStringLiteral("Total ") + name, sessions, currency),
                              TextStyle::Total);
        }
        document.add_text(total_text(QStringLiteral("Total aller Kunden"), rows, currency),
                          TextStyle::Total);
    }
    add_left_out(document, invoice);
    return document;
}

} // namespace app
