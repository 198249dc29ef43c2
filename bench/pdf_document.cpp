// The program's PDF report or invoice of the rows of pdf_bench_rows.h, written as the reports
// page writes it, for timing beside pdf_anchor.
#include "app/reports/invoice_pdf.h"
#include "app/reports/report_pdf.h"
#include "core/reports/invoice.h"
#include "core/reports/report.h"
#include "pdf_bench_rows.h"

#include <QApplication>
#include <QDate>

int main(int argc, char** argv) {
    pdf_bench::Request request;
    if (!pdf_bench::read_request(argc, argv, request)) {
        return 2;
    }
    QApplication app(argc, argv);
    const QDate from = QDate::fromString(QString::fromStdString(request.first), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromStdString(request.last), Qt::ISODate);
    const QString out = QString::fromStdString(request.out);
    std::vector<db::Session> listed = pdf_bench::sessions(request);
    if (request.invoice) {
        const reports::Invoice invoice = reports::invoice(listed, pdf_bench::rules());
        app::write_pdf(app::invoice_document(invoice, from, to, std::nullopt), out);
    } else {
        const reports::Report report(std::move(listed));
        app::write_pdf(app::report_document(report, from, to, std::nullopt), out);
    }
    return 0;
}
