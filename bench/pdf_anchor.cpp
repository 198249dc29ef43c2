// The least a PDF of these rows costs: the same texts as the program's report or invoice drawn
// with QPainter on a QPdfWriter (A4, 96 dpi, 15 mm margins), one line each at fixed places, a
// new page when one is full; on every page the title, the column headings and "Seite n von m".
// The invoice has a line per call and per customer its name, the headings, its calls and its
// total, then the total of all. Nothing is measured, wrapped or framed. The same arguments as
// pdf_document (pdf_bench_rows.h).
#include "app/common/qt_text.h"
#include "core/constants.h"
#include "core/reports/invoice.h"
#include "core/reports/report.h"
#include "core/session_billing.h"
#include "pdf_bench_rows.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

namespace {

QString money(const std::string& currency, billing::Cents cents) {
    return to_qstring(currency) + QLatin1Char(' ') + to_qstring(billing::format_amount(cents));
}

QStringList report_cells(const reports::Row& row) {
    return {to_qstring(reports::date_text(row)), to_qstring(reports::start_text(row)),
            to_qstring(reports::minutes_text(row)), to_qstring(row.session->customer),
            to_qstring(row.session->note)};
}

QStringList invoice_cells(const reports::Call& call, const std::string& currency) {
    const reports::Row& first = *call.rows.front();
    QString connections = to_qstring(reports::connections_text(call, constants::type_label));
    if (call.rows.size() > 1) {
        connections += QStringLiteral(" (%1 Sitzungen)").arg(call.rows.size());
    }
    return {to_qstring(reports::date_text(first)),
            to_qstring(reports::start_text(first)),
            to_qstring(reports::end_text(*call.last)),
            to_qstring(reports::minutes_text(call)),
            to_qstring(reports::billable_text(call)),
            to_qstring(reports::hours_text(call)),
            call.billed.amount ? money(currency, *call.billed.amount) : QStringLiteral("–"),
            to_qstring(first.session->customer),
            connections,
            to_qstring(reports::notes_text(call))};
}

QString invoice_total(const QString& label, const std::vector<reports::Call>& calls,
                      const std::string& currency) {
    const reports::BilledTotals billed = reports::billed_totals(calls);
    std::size_t sessions = 0;
    for (const reports::Call& call : calls) {
        sessions += call.rows.size();
    }
    return QStringLiteral("%1: %2 h verrechenbar · %3 (%4 Sitzungen)")
        .arg(label, to_qstring(billing::format_hours(billed.hours)), money(currency, billed.amount))
        .arg(sessions);
}

// Lines on pages of a fixed number of lines, each page under its title and headings.
class Pages {
public:
    Pages(QPdfWriter& pdf, QString heading, QStringList columns, QList<qreal> column_places,
          int lines)
        : writer(pdf), painter(&pdf), title(std::move(heading)), titles(std::move(columns)),
          places(std::move(column_places)) {
        body = painter.font();
        bold = body;
        bold.setBold(true);
        large = bold;
        large.setPointSizeF(body.pointSizeF() * 1.5);
        line = painter.fontMetrics().height() + 8;
        per_page = int(writer.height() / line) - 4;
        total = (lines + per_page - 1) / per_page;
        _start();
    }
    ~Pages() { _finish(); }

    void text(const QString& text, const QFont& font) {
        _room();
        painter.setFont(font);
        painter.drawText(QPointF(0, y), text);
        painter.setFont(body);
    }
    void cells(const QStringList& texts) {
        _room();
        for (qsizetype column = 0; column < texts.size(); ++column) {
            painter.drawText(QPointF(places[column], y), texts[column]);
        }
    }
    // The column headings, as every table begins.
    void headings() {
        _room();
        _headings();
    }

    QFont body;
    QFont bold;
    QFont large;

private:
    void _room() {
        if (on_page == per_page) {
            _finish();
            writer.newPage();
            _start();
        }
        ++on_page;
        y += line;
    }
    void _start() {
        ++page;
        on_page = 0;
        y = line;
        painter.setFont(large);
        painter.drawText(QPointF(0, y), title);
        y += line;
        _headings();
    }
    void _headings() {
        painter.setFont(bold);
        for (qsizetype column = 0; column < titles.size(); ++column) {
            painter.drawText(QPointF(places[column], y), titles[column]);
        }
        painter.setFont(body);
    }
    void _finish() {
        painter.drawText(QPointF(writer.width() / 2 - 40, writer.height() - 4),
                         QStringLiteral("Seite %1 von %2").arg(page).arg(total));
    }

    QPdfWriter& writer;
    QPainter painter;
    QString title;
    QStringList titles;
    QList<qreal> places;
    qreal line = 0;
    int per_page = 0;
    int total = 0;
    int page = 0;
    int on_page = 0;
    qreal y = 0;
};

void draw_report(QPdfWriter& writer, const reports::Report& report, const QString& range) {
    const std::vector<reports::Row>& rows = report.rows();
    Pages pages(writer, QStringLiteral("Rapport Fernwartung"),
                {QStringLiteral("Datum"), QStringLiteral("Start"), QStringLiteral("Min."),
                 QStringLiteral("Kunde"), QStringLiteral("Tätigkeit")},
                {0, 80, 130, 170, 320}, int(rows.size()) + 2);
    pages.text(range, pages.body);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        pages.cells(report_cells(*row));
    }
    const reports::Totals sum = reports::totals(rows);
    pages.text(QStringLiteral("Total: %1 (%2 Sitzungen)")
                   .arg(to_qstring(reports::duration_text(sum.minutes)))
                   .arg(sum.sessions),
               pages.bold);
}

void draw_invoice(QPdfWriter& writer, const reports::Invoice& invoice, const QString& range) {
    const std::string& currency = invoice.billed.currency();
    int lines = 2;
    for (const std::vector<reports::Call>& calls : invoice.by_customer) {
        lines += int(calls.size()) + 3;
    }
    Pages pages(writer, QStringLiteral("Abrechnung Fernwartung"),
                {QStringLiteral("Datum"), QStringLiteral("Start"), QStringLiteral("Ende"),
                 QStringLiteral("Min."), QStringLiteral("Verr."), QStringLiteral("Std."),
                 QStringLiteral("Betrag"), QStringLiteral("Kunde"), QStringLiteral("Verbindung"),
                 QStringLiteral("Tätigkeit")},
                {0, 75, 115, 155, 190, 225, 260, 340, 450, 560}, lines);
    pages.text(range, pages.body);
    for (const std::vector<reports::Call>& calls : invoice.by_customer) {
        const QString name = to_qstring(calls.front().rows.front()->session->customer);
        pages.text(name, pages.large);
        pages.headings();
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            pages.cells(invoice_cells(*call, currency));
        }
        pages.text(invoice_total(QStringLiteral("Total ") + name, calls, currency), pages.bold);
    }
    pages.text(
        invoice_total(QStringLiteral("Total aller Kunden"), invoice.billed.calls(), currency),
        pages.bold);
}

} // namespace

int main(int argc, char** argv) {
    pdf_bench::Request request;
    if (!pdf_bench::read_request(argc, argv, request)) {
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString range =
        QStringLiteral("Zeitraum: %1 – %2")
            .arg(QString::fromStdString(request.first), QString::fromStdString(request.last));
    QPdfWriter writer(QString::fromStdString(request.out));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    std::vector<db::Session> listed = pdf_bench::sessions(request);
    if (request.invoice) {
        draw_invoice(writer, reports::invoice(listed, pdf_bench::rules()), range);
    } else {
        draw_report(writer, reports::Report(std::move(listed)), range);
    }
    return 0;
}
