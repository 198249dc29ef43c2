// Stand-in until the invoice sheet's layout is in: one page with the number and the total.
#include "app/reports/invoice_sheet.h"

#include "app/common/qt_text.h"
#include "core/atomic_file.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace app {

void write_invoice_sheet(const QString& path, const InvoiceSheet& sheet) {
    atomic_file::replace(to_path(path), [&](const std::filesystem::path& temporary) {
        QFile file(path_to_qstring(temporary));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw std::runtime_error(
                to_utf8(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                            .arg(path_to_qstring(temporary), file.errorString())));
        }
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 200),
                         QStringLiteral("Rechnung %1: %2 %3")
                             .arg(to_qstring(sheet.number), to_qstring(sheet.currency),
                                  to_qstring(billing::format_amount(sheet.total))));
    });
}

} // namespace app
