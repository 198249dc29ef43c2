#include "app/reports/invoice_pdf.h"

#include "app/common/html.h"
#include "app/common/qt_text.h"
#include "app/reports/report_pdf.h"
#include "core/constants.h"
#include "core/session_billing.h"

#include <QStringList>

namespace app {

namespace {

QString money(const std::string& currency, billing::Cents cents) {
    return html_escape(to_qstring(currency)) + QStringLiteral(" ") +
           to_qstring(billing::format_amount(cents));
}

// The connection types of the call, and how many sessions it joins when more than one.
QString connections_html(const reports::Call& call) {
    QString html = html_escape(to_qstring(reports::connections_text(call, constants::type_label)));
    if (call.rows.size() > 1) {
        html += QStringLiteral(" (%1 Sitzungen)").arg(call.rows.size());
    }
    return html;
}

// The date and the amount keep to one line however narrow the table gets.
QString line_html(const reports::Call& call, const std::string& currency) {
    const reports::Row& first = *call.rows.front();
    return QStringLiteral("<tr><td style='white-space:nowrap'>%1</td><td>%2</td><td>%3</td>"
                          "<td align='right'>%4</td><td align='right'>%5</td>"
                          "<td align='right'>%6</td>"
                          "<td align='right' style='white-space:nowrap'>%7</td>"
                          "<td>%8</td><td>%9</td><td>%10</td></tr>")
        .arg(to_qstring(reports::date_text(first)), to_qstring(reports::start_text(first)),
             to_qstring(reports::end_text(*call.last)), to_qstring(reports::minutes_text(call)),
             to_qstring(reports::billable_text(call)), to_qstring(reports::hours_text(call)),
             call.billed.amount ? money(currency, *call.billed.amount) : QStringLiteral("–"),
             html_escape(to_qstring(first.session->customer)), connections_html(call),
             html_escape(to_qstring(reports::notes_text(call))));
}

// `label` is HTML already; every piece goes in at once, so no piece is read as a placeholder.
QString total_html(const QString& label, const std::vector<reports::Call>& calls,
                   const std::string& currency) {
    const reports::BilledTotals billed = reports::billed_totals(calls);
    std::size_t sessions = 0;
    for (const reports::Call& call : calls) {
        sessions += call.rows.size();
    }
    return QStringLiteral("<p><b>%1: %2 h verrechenbar · %3 (%4 Sitzungen)</b></p>")
        .arg(label, to_qstring(billing::format_hours(billed.hours)), money(currency, billed.amount),
             QString::number(sessions));
}

// One table of calls, oldest first (calls come newest first, as listed).
QString table_html(const std::vector<reports::Call>& calls, const std::string& currency) {
    QString html = report_table_start_html();
    html += QStringLiteral("<tr style='background:#eee'><th>Datum</th><th>Start</th><th>Ende</th>"
                           "<th>Min.</th><th>Verr.</th><th>Std.</th><th>Betrag</th><th>Kunde</th>"
                           "<th>Verbindung</th><th>Tätigkeit</th></tr>");
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        html += line_html(*call, currency);
    }
    return html + QStringLiteral("</table>");
}

// The listed sessions that this invoice does not bill, when there are any.
QString left_out_html(const reports::Invoice& invoice) {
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

QString invoice_html(const reports::Invoice& invoice, QDate from, QDate to,
                     const std::optional<QString>& customer) {
    const std::vector<reports::Call>& calls = invoice.billed.calls();
    const std::string& currency = invoice.billed.currency();
    QString html =
        report_heading_html(QStringLiteral("Abrechnung Fernwartung"), from, to, customer);
    if (customer) {
        html += table_html(calls, currency);
        html += total_html(QStringLiteral("Total"), calls, currency);
        return html + left_out_html(invoice);
    }
    for (const std::vector<reports::Call>& section : invoice.by_customer) {
        const QString name =
            html_escape(to_qstring(section.front().rows.front()->session->customer));
        html += QStringLiteral("<h3>") + name + QStringLiteral("</h3>");
        html += table_html(section, currency);
        html += total_html(QStringLiteral("Total ") + name, section, currency);
    }
    html += total_html(QStringLiteral("Total aller Kunden"), calls, currency);
    return html + left_out_html(invoice);
}

} // namespace app
