// The PDF report of the reports page, and the A4 page set-up of its PDF documents.
#pragma once

#include "app/reports/paged_table.h"
#include "core/reports/report.h"

#include <QDate>
#include <QString>
#include <optional>

namespace app {

// The page set-up of write_pdf.
inline constexpr int PDF_DPI = 96;
inline constexpr qreal PAGE_MARGIN_MM = 15;

// The lines under a document's title: the range and, when one customer is chosen, the
// customer line.
QString report_range_text(QDate from, QDate to, const std::optional<QString>& customer);

// The report: title, range, the customer line when one customer is chosen, one table row per
// session oldest first (rows come newest first, as listed), and the total; a team's report names
// each session's technician too. Draws the rows of `report`, which must outlive it.
PagedTable report_document(const reports::Report& report, QDate from, QDate to,
                           const std::optional<QString>& customer, bool technician_column = false);

// Draws the document on A4 pages at PDF_DPI with margins of PAGE_MARGIN_MM into `path`. The file is
// replaced only by the whole PDF; otherwise an earlier file stays as it was and the failure
// (platform::OsError when the file cannot be written) tells why.
void write_pdf(const PagedTable& document, const QString& path);

} // namespace app
