// The PDF report of the reports page: its HTML and its A4 page set-up.
#pragma once

#include "core/reports/report.h"

#include <QDate>
#include <QString>
#include <optional>

namespace app {

// The heading of a printed report: its title, the range and, when one customer is chosen, the
// customer line (escaped).
QString report_heading_html(const QString& title, QDate from, QDate to,
                            const std::optional<QString>& customer);
// The opening of a report's table: full width, cell spacing 0, padding 4, collapsed borders.
QString report_table_start_html();

// The report's HTML: heading, range, the customer line when one customer is chosen, one table
// row per session oldest first (rows come newest first, as listed), and the total. User text
// is escaped.
QString report_html(const reports::Report& report, QDate from, QDate to,
                    const std::optional<QString>& customer);

// Lays the HTML out on A4 pages at 96 dpi with 15 mm margins and writes them to `path`. The file
// is replaced only by the whole PDF; otherwise an earlier file stays as it was and the failure
// (platform::OsError when the file cannot be written) tells why.
void write_report_pdf(const QString& html, const QString& path);

} // namespace app
