#include "app/reports/report_pdf.h"

#include "app/common/html.h"
#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "app/reports/document_print.h"
#include "core/atomic_file.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <stdexcept>
#include <string_view>

namespace app {

namespace {
constexpr int PDF_DPI = 96;
constexpr qreal PAGE_MARGIN_MM = 15;
const QByteArray PDF_SIGNATURE = QByteArrayLiteral("%PDF-");

QString row_html(const reports::Row& row) {
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td align='right'>%3</td><td>%4</td>"
                          "<td>%5</td></tr>")
        .arg(to_qstring(reports::date_text(row)), to_qstring(reports::start_text(row)),
             to_qstring(reports::minutes_text(row)), html_escape(to_qstring(row.session->customer)),
             html_escape(to_qstring(row.session->note)));
}
} // namespace

QString report_heading_html(const QString& title, QDate from, QDate to,
                            const std::optional<QString>& customer) {
    const QString date_format = app::date_format();
    QString html = QStringLiteral("<h2 style='color:#8a6d2a'>%1</h2>").arg(title);
    html += QStringLiteral("<p>Zeitraum: %1 – %2")
                .arg(from.toString(date_format), to.toString(date_format));
    if (customer) {
        html += QStringLiteral("<br>Kunde: ") + html_escape(*customer);
    }
    return html + QStringLiteral("</p>");
}

QString report_table_start_html() {
    return QStringLiteral("<table width='100%' cellspacing='0' cellpadding='4' border='1' "
                          "style='border-collapse:collapse'>");
}

QString report_html(const reports::Report& report, QDate from, QDate to,
                    const std::optional<QString>& customer) {
    const std::vector<reports::Row>& rows = report.rows();
    QString html = report_heading_html(QStringLiteral("Rapport Fernwartung"), from, to, customer);
    html += report_table_start_html();
    html += QStringLiteral("<tr style='background:#eee'><th>Datum</th><th>Start</th><th>Min.</th>"
                           "<th>Kunde</th><th>Tätigkeit</th></tr>");
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        html += row_html(*row);
    }
    html += QStringLiteral("</table>");
    const reports::Totals sum = reports::totals(rows);
    html += QStringLiteral("<p><b>Total: %1 (%2 Sitzungen)</b></p>")
                .arg(to_qstring(reports::duration_text(sum.minutes)))
                .arg(sum.sessions);
    return html;
}

void write_report_pdf(const QString& html, const QString& path) {
    // Made in memory and checked, then written beside the target and renamed over it, so a
    // failed export never leaves a half-written or stale file under the chosen name.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(PDF_DPI);
        writer.setPageMargins(
            QMarginsF(PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM),
            QPageLayout::Millimeter);

        QTextDocument document;
        document.setHtml(html);
        document.setPageSize(QSizeF(writer.width(), writer.height()));
        print_document(document, writer);
    } // the writer completes the PDF when it is destroyed

    if (!pdf.data().startsWith(PDF_SIGNATURE)) {
        throw std::runtime_error("Der PDF-Treiber hat keine Seiten geschrieben.");
    }
    atomic_file::write(to_path(path), std::string_view(pdf.data().constData(),
                                                       static_cast<std::size_t>(pdf.size())));
}

} // namespace app
