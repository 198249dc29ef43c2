#include "app/reports/invoice_pdf.h"

#include "app/common/html.h"
#include "app/common/qt_text.h"
#include "app/reports/report_pdf.h"
#include "core/session_billing.h"

#include <QStringList>

namespace app {

namespace {

QString money(const std::string& currency, billing::Cents cents) {
    return html_escape(to_qstring(currency)) + QStringLiteral(" ") +
           to_qstring(billing::format_amount(cents));
}

QString row_html(const reports::Row& row, const std::string& currency) {
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td align='right'>%3</td>"
                          "<td align='right'>%4</td><td align='right'>%5</td>"
                          "<td align='right'>%6</td><td>%7</td><td>%8</td></tr>")
        .arg(to_qstring(reports::date_text(row)), to_qstring(reports::start_text(row)),
             to_qstring(reports::minutes_text(row)), to_qstring(reports::billable_text(row)),
             to_qstring(reports::hours_text(row)),
             row.billed.amount ? money(currency, *row.billed.amount) : QStringLiteral("–"),
             html_escape(to_qstring(row.session->customer)),
             html_escape(to_qstring(row.session->note)));
}

// `label` is HTML already; every piece goes in at once, so no piece is read as a placeholder.
QString total_html(const QString& label, const std::vector<reports::Row>& rows,
                   const std::string& currency) {
    const reports::BilledTotals billed = reports::billed_totals(rows);
    return QStringLiteral("<p><b>%1: %2 h verrechenbar · %3 (%4 Sitzungen)</b></p>")
        .arg(label, to_qstring(billing::format_hours(billed.hours)), money(currency, billed.amount),
             QString::number(rows.size()));
}

// One table of sessions, oldest first (rows come newest first, as listed).
QString table_html(const std::vector<reports::Row>& rows, const std::string& currency) {
    QString html = report_table_start_html();
    html += QStringLiteral("<tr style='background:#eee'><th>Datum</th><th>Start</th><th>Min.</th>"
                           "<th>Verr.</th><th>Std.</th><th>Betrag</th><th>Kunde</th>"
                           "<th>Tätigkeit</th></tr>");
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        html += row_html(*row, currency);
    }
    return html + QStringLiteral("</table>");
}

QString without_customer_html(int sessions) {
    return QStringLiteral("<p>Nicht in dieser Abrechnung: %1 Sitzungen ohne Kunde; sie werden "
                          "abgerechnet, sobald sie einem Kunden zugeordnet sind.</p>")
        .arg(sessions);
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
    QString html;
    if (!parts.isEmpty()) {
        html = QStringLiteral("<p>Nicht in dieser Abrechnung: %1 Sitzungen.</p>")
                   .arg(parts.join(QStringLiteral(" und ")));
    }
    if (invoice.without_customer > 0) {
        html += without_customer_html(invoice.without_customer);
    }
    return html;
}

} // namespace

QString invoice_html(const reports::Invoice& invoice, QDate from, QDate to,
                     const std::optional<QString>& customer) {
    const std::vector<reports::Row>& rows = invoice.billed.rows();
    const std::string& currency = invoice.billed.currency();
    QString html =
        report_heading_html(QStringLiteral("Abrechnung Fernwartung"), from, to, customer);
    if (customer) {
        html += table_html(rows, currency);
        html += total_html(QStringLiteral("Total"), rows, currency);
        return html + left_out_html(invoice);
    }
    for (const std::vector<reports::Row>& sessions : invoice.by_customer) {
        const QString name = html_escape(to_qstring(sessions.front().session->customer));
        html += QStringLiteral("<h3>") + name + QStringLiteral("</h3>");
        html += table_html(sessions, currency);
        html += total_html(QStringLiteral("Total ") + name, sessions, currency);
    }
    html += total_html(QStringLiteral("Total aller Kunden"), rows, currency);
    return html + left_out_html(invoice);
}

} // namespace app
