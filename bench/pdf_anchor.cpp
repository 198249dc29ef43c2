// The least a PDF of these rows costs: their cells drawn with QPainter on a QPdfWriter (A4,
// 96 dpi, 15 mm margins), one line each at fixed places, a new page when one is full. Nothing
// is measured or wrapped. The same arguments as pdf_document (pdf_bench_rows.h).
#include "app/common/qt_text.h"
#include "core/reports/invoice.h"
#include "core/reports/report.h"
#include "core/session_billing.h"
#include "pdf_bench_rows.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

QStringList cells(const reports::Row& row, bool invoice) {
    QStringList texts{to_qstring(reports::date_text(row)), to_qstring(reports::start_text(row)),
                      to_qstring(reports::minutes_text(row))};
    if (invoice) {
        texts << to_qstring(reports::billable_text(row)) << to_qstring(reports::hours_text(row))
              << (row.billed.amount ? to_qstring(billing::format_amount(*row.billed.amount))
                                    : QStringLiteral("–"));
    }
    return texts << to_qstring(row.session->customer) << to_qstring(row.session->note);
}

} // namespace

int main(int argc, char** argv) {
    pdf_bench::Request request;
    if (!pdf_bench::read_request(argc, argv, request)) {
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::vector<db::Session> listed = pdf_bench::sessions(request);
    const reports::Invoice invoice =
        reports::invoice(request.invoice ? listed : std::vector<db::Session>{}, pdf_bench::rules());
    const reports::Report report(request.invoice ? std::vector<db::Session>{} : std::move(listed));
    const std::vector<reports::Row>& rows = request.invoice ? invoice.billed.rows() : report.rows();

    QPdfWriter writer(QString::fromStdString(request.out));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPainter painter(&writer);
    const qreal line = painter.fontMetrics().height() + 8;
    const QList<qreal> places = request.invoice ? QList<qreal>{0, 80, 130, 170, 210, 250, 320, 440}
                                                : QList<qreal>{0, 80, 130, 170, 320};
    qreal y = line;
    painter.drawText(QPointF(0, y), QStringLiteral("Rapport"));
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        y += line;
        if (y > writer.height()) {
            writer.newPage();
            y = line;
        }
        const QStringList texts = cells(*row, request.invoice);
        for (qsizetype column = 0; column < texts.size(); ++column) {
            painter.drawText(QPointF(places[column], y), texts[column]);
        }
    }
    return 0;
}
