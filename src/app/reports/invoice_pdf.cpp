#include "app/reports/invoice_pdf.h"

#include "app/common/html.h"
#include "app/common/qt_text.h"
#include "app/reports/report_pdf.h"
#include "app/reports/report_rows.h"
#include "core/session_billing.h"

#include <QStringList>
#include <map>

namespace app {

namespace {

QString money(const billing::Settings& settings, billing::Cents cents) {
    return html_escape(to_qstring(settings.currency)) + QStringLiteral(" ") +
           to_qstring(billing::format_amount(cents));
}

QString row_html(const db::Session& row, const billing::Settings& settings) {
    const billing::Billed billed = billing::bill(row, settings);
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td align='right'>%3</td>"
                          "<td align='right'>%4</td><td align='right'>%5</td>"
                          "<td align='right'>%6</td><td>%7</td><td>%8</td></tr>")
        .arg(start_date(row), start_time(row), minutes_text(row, row.ended ? row.minutes : 0),
             minutes_text(row, billed.minutes),
             row.time_unreadable ? QString() : to_qstring(billing::format_hours(billed.hours)),
             billed.amount ? money(settings, *billed.amount) : QStringLiteral("–"),
             html_escape(to_qstring(row.customer)), html_escape(to_qstring(row.note)));
}

// `label` is HTML already; every piece goes in at once, so no piece is read as a placeholder.
QString total_html(const QString& label, const std::vector<db::Session>& rows,
                   const billing::Settings& settings) {
    const billing::BilledTotals billed = billing::billed_totals(rows, settings);
    return QStringLiteral("<p><b>%1: %2 h verrechenbar · %3 (%4 Sitzungen)</b></p>")
        .arg(label, to_qstring(billing::format_hours(billed.hours)), money(settings, billed.amount),
             QString::number(rows.size()));
}

// One table of sessions, oldest first (rows come newest first, as listed).
QString table_html(const std::vector<db::Session>& rows, const billing::Settings& settings) {
    QString html = report_table_start_html();
    html += QStringLiteral("<tr style='background:#eee'><th>Datum</th><th>Start</th><th>Min.</th>"
                           "<th>Verr.</th><th>Std.</th><th>Betrag</th><th>Kunde</th>"
                           "<th>Tätigkeit</th></tr>");
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        html += row_html(*row, settings);
    }
    return html + QStringLiteral("</table>");
}

// The listed sessions that this invoice does not bill, when there are any.
QString left_out_html(const billing::InvoiceSessions& invoice) {
    QStringList parts;
    if (invoice.already_invoiced > 0) {
        parts << QStringLiteral("%1 bereits verrechnete").arg(invoice.already_invoiced);
    }
    if (invoice.running > 0) {
        parts << QStringLiteral("%1 laufende").arg(invoice.running);
    }
    if (parts.isEmpty()) {
        return {};
    }
    return QStringLiteral("<p>Nicht in dieser Abrechnung: %1 Sitzungen.</p>")
        .arg(parts.join(QStringLiteral(" und ")));
}

} // namespace

QString invoice_html(const billing::InvoiceSessions& invoice, const billing::Settings& settings,
                     QDate from, QDate to, const std::optional<QString>& customer) {
    const std::vector<db::Session>& rows = invoice.billed;
    QString html =
        report_heading_html(QStringLiteral("Abrechnung Fernwartung"), from, to, customer);
    if (customer) {
        html += table_html(rows, settings);
        html += total_html(QStringLiteral("Total"), rows, settings);
        return html + left_out_html(invoice);
    }
    // One section per customer, by name and then id, so namesakes stay apart.
    std::map<std::pair<QString, db::Id>, std::vector<db::Session>> by_customer;
    for (const db::Session& row : rows) {
        by_customer[{to_qstring(row.customer).toCaseFolded(), row.customer_id}].push_back(row);
    }
    for (const auto& [key, sessions] : by_customer) {
        const QString name = html_escape(to_qstring(sessions.front().customer));
        html += QStringLiteral("<h3>") + name + QStringLiteral("</h3>");
        html += table_html(sessions, settings);
        html += total_html(QStringLiteral("Total ") + name, sessions, settings);
    }
    html += total_html(QStringLiteral("Total aller Kunden"), rows, settings);
    return html + left_out_html(invoice);
}

} // namespace app
