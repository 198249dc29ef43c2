#include "app/invoice_pdf.h"

#include "app/html.h"
#include "app/qt_text.h"
#include "app/report_pdf.h"
#include "app/report_rows.h"
#include "core/session_billing.h"

#include <map>

namespace app {

namespace {

QString money(const billing::Settings& settings, billing::Cents cents) {
    return to_qstring(settings.currency) + QStringLiteral(" ") +
           to_qstring(billing::format_cents(cents));
}

QString row_html(const db::Session& row, const billing::Settings& settings) {
    const billing::Billed billed = billing::bill(row, settings);
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td align='right'>%3</td>"
                          "<td align='right'>%4</td><td align='right'>%5</td><td>%6</td>"
                          "<td>%7</td></tr>")
        .arg(start_date(row), start_time(row), minutes_text(row, row.ended ? row.minutes : 0),
             minutes_text(row, billed.minutes),
             billed.amount ? money(settings, *billed.amount) : QStringLiteral("–"),
             html_escape(to_qstring(row.customer)), html_escape(to_qstring(row.note)));
}

QString total_html(const QString& label, const std::vector<db::Session>& rows,
                   const billing::Settings& settings) {
    const billing::BilledTotals billed = billing::billed_totals(rows, settings);
    return QStringLiteral("<p><b>%1: %2 h verrechenbar · %3 (%4 Sitzungen)</b></p>")
        .arg(label, to_qstring(billing::format_hours(billed.minutes)),
             money(settings, billed.amount))
        .arg(rows.size());
}

// One table of sessions, oldest first (rows come newest first, as listed).
QString table_html(const std::vector<db::Session>& rows, const billing::Settings& settings) {
    QString html = report_table_start_html();
    html += QStringLiteral("<tr style='background:#eee'><th>Datum</th><th>Start</th><th>Min.</th>"
                           "<th>Verr.</th><th>Betrag</th><th>Kunde</th><th>Tätigkeit</th></tr>");
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        html += row_html(*row, settings);
    }
    return html + QStringLiteral("</table>");
}

} // namespace

QString invoice_html(const std::vector<db::Session>& rows, const billing::Settings& settings,
                     QDate from, QDate to, const std::optional<QString>& customer) {
    QString html =
        report_heading_html(QStringLiteral("Abrechnung Fernwartung"), from, to, customer);
    if (customer) {
        html += table_html(rows, settings);
        return html + total_html(QStringLiteral("Total"), rows, settings);
    }
    // One section per customer, by name and then id, so namesakes stay apart.
    std::map<std::pair<QString, db::Id>, std::vector<db::Session>> by_customer;
    for (const db::Session& row : rows) {
        by_customer[{to_qstring(row.customer).toCaseFolded(), row.customer_id}].push_back(row);
    }
    for (const auto& [key, sessions] : by_customer) {
        const QString name = html_escape(to_qstring(sessions.front().customer));
        html += QStringLiteral("<h3>%1</h3>").arg(name);
        html += table_html(sessions, settings);
        html += total_html(QStringLiteral("Total %1").arg(name), sessions, settings);
    }
    return html + total_html(QStringLiteral("Total aller Kunden"), rows, settings);
}

} // namespace app
