#include "app/reports/invoice_pdf.h"

#include "app/common/qt_text.h"
#include "app/reports/report_pdf.h"
#include "core/constants.h"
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
            {QStringLiteral("Ende")},
            {QStringLiteral("Min."), true},
            {QStringLiteral("Verr."), true},
            {QStringLiteral("Std."), true},
            {QStringLiteral("Betrag"), true},
            {QStringLiteral("Kunde"), false, true},
            {QStringLiteral("Verbindung"), false, true},
            {QStringLiteral("Tätigkeit"), false, true}};
}

// The connection types of the call, and how many sessions it joins when more than one.
QString connections_cell(const reports::Call& call) {
    QString text = to_qstring(reports::connections_text(call, constants::type_label));
    if (call.rows.size() > 1) {
        text += QStringLiteral(" (%1 Sitzungen)").arg(call.rows.size());
    }
    return text;
}

// The cells of one invoice line, in the order of invoice_columns.
QStringList invoice_cells(const reports::Call& call, const std::string& currency) {
    const reports::Row& first = *call.rows.front();
    return {to_qstring(reports::date_text(first)),
            to_qstring(reports::start_text(first)),
            to_qstring(reports::end_text(*call.last)),
            to_qstring(reports::minutes_text(call)),
            to_qstring(reports::billable_text(call)),
            to_qstring(reports::hours_text(call)),
            call.billed.amount ? money(currency, *call.billed.amount) : QStringLiteral("–"),
            to_qstring(first.session->customer),
            connections_cell(call),
            to_qstring(reports::notes_text(call))};
}

QString total_text(const QString& label, const std::vector<reports::Call>& calls,
                   const std::string& currency) {
    const reports::BilledTotals billed = reports::billed_totals(calls);
    std::size_t sessions = 0;
    for (const reports::Call& call : calls) {
        sessions += call.rows.size();
    }
    return label + QStringLiteral(": ") + to_qstring(billing::format_hours(billed.hours)) +
           QStringLiteral(" h verrechenbar · ") + money(currency, billed.amount) +
           QStringLiteral(" (") + QString::number(sessions) + QStringLiteral(" Sitzungen)");
}

// One table of calls, oldest first (calls come newest first, as listed).
void add_calls(PagedTable& document, const std::vector<reports::Call>& calls,
               const std::string& currency) {
    document.add_table(calls.size(), [&calls, &currency](std::size_t line) {
        return invoice_cells(calls[calls.size() - 1 - line], currency);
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
    const std::vector<reports::Call>& calls = invoice.billed.calls();
    const std::string& currency = invoice.billed.currency();
    PagedTable document(QStringLiteral("Abrechnung Fernwartung"), invoice_columns());
    document.add_text(report_range_text(from, to, customer));
    if (customer) {
        add_calls(document, calls, currency);
        document.add_text(total_text(QStringLiteral("Total"), calls, currency), TextStyle::Total);
    } else {
        for (const std::vector<reports::Call>& section : invoice.by_customer) {
            const QString name =
                to_qstring(section.front().rows.front()->session->customer).simplified();
            document.add_text(name, TextStyle::Section);
            add_calls(document, section, currency);
            document.add_text(total_text(QStringLiteral("Total ") + name, section, currency),
                              TextStyle::Total);
        }
        document.add_text(total_text(QStringLiteral("Total aller Kunden"), calls, currency),
                          TextStyle::Total);
    }
    add_left_out(document, invoice);
    return document;
}

} // namespace app
