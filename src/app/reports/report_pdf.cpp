#include "app/reports/report_pdf.h"

#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "core/atomic_file.h"
#include "platform/platform.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <stdexcept>

namespace app {

namespace {
const QByteArray PDF_SIGNATURE = QByteArrayLiteral("%PDF-");

QStringList row_cells(const reports::Row& row, bool technician_column) {
    QStringList cells{to_qstring(reports::date_text(row)), to_qstring(reports::start_text(row)),
                      to_qstring(reports::minutes_text(row)), to_qstring(row.session->customer),
                      to_qstring(row.session->note)};
    if (technician_column) {
        cells.insert(cells.size() - 1, to_qstring(row.session->technician));
    }
    return cells;
}

bool starts_as_pdf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(PDF_SIGNATURE.size()) == PDF_SIGNATURE;
}
} // namespace

QString report_range_text(QDate from, QDate to, const std::optional<QString>& customer) {
    const QString date_format = app::date_format();
    QString text = QStringLiteral("Zeitraum: %1 – %2")
                       .arg(from.toString(date_format), to.toString(date_format));
    if (customer) {
        text += QStringLiteral("\nKunde: ") + customer->simplified();
    }
    return text;
}

PagedTable report_document(const reports::Report& report, QDate from, QDate to,
                           const std::optional<QString>& customer, bool technician_column) {
    std::vector<TableColumn> columns{{QStringLiteral("Datum")},
                                     {QStringLiteral("Start")},
                                     {QStringLiteral("Min."), true},
                                     {QStringLiteral("Kunde"), false, true},
                                     {QStringLiteral("Tätigkeit"), false, true}};
    if (technician_column) {
        columns.insert(columns.end() - 1, TableColumn{QStringLiteral("Techniker"), false, true});
    }
    PagedTable document(QStringLiteral("Rapport Fernwartung"), std::move(columns));
    document.add_text(report_range_text(from, to, customer));
    const std::vector<reports::Row>& rows = report.rows();
    document.add_table(rows.size(), [&rows, technician_column](std::size_t row) {
        return row_cells(rows[rows.size() - 1 - row], technician_column);
    });
    const reports::Totals sum = reports::totals(rows);
    document.add_text(QStringLiteral("Total: %1 (%2 Sitzungen)")
                          .arg(to_qstring(reports::duration_text(sum.minutes)))
                          .arg(sum.sessions),
                      TextStyle::Total);
    return document;
}

void write_pdf(const PagedTable& document, const QString& path) {
    // Written beside the target and renamed over it once whole, so a failed export never
    // leaves a half-written or stale file under the chosen name.
    atomic_file::replace(to_path(path), [&](const std::filesystem::path& temporary) {
        const QString name = path_to_qstring(temporary);
        {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                throw std::runtime_error(to_utf8(QStringLiteral("Die Datei %1 kann nicht "
                                                                "geschrieben werden: %2")
                                                     .arg(name, file.errorString())));
            }
            QPdfWriter writer(&file);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(PDF_DPI);
            writer.setPageMargins(
                QMarginsF(PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM),
                QPageLayout::Millimeter);
            if (!document.print(writer)) {
                throw std::runtime_error("Der PDF-Treiber hat keine Seiten geschrieben.");
            }
        } // the painter, then the writer complete the PDF, then the file is closed
        if (!starts_as_pdf(name)) {
            throw std::runtime_error("Der PDF-Treiber hat keine Seiten geschrieben.");
        }
    });
}

} // namespace app
