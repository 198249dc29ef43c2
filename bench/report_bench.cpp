// The reports page at scale: the PDF report of 1,000 and 10,000 sessions (layout and writing,
// also with notes of several lines), and the refresh of a whole year in a database of
// 10,000 customers and 200,000 sessions over two years, beside the bare list_sessions query
// behind it.
#include "app/main_window.h"
#include "app/reports/report_pdf.h"
#include "app/reports/reports_page.h"
#include "app/reports/session_table_model.h"
#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "core/reports/report.h"
#include "core/settings.h"
#include "large_database.h"
#include "support/temp_data_dir.h"
#include "window_bench_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFile>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

constexpr int CUSTOMERS = 10000;
constexpr int SESSIONS = 200000;
// The generator spreads the sessions over the two years before 1 January 2026.
const QDate YEAR_FROM(2025, 1, 1);
const QDate YEAR_TO(2025, 12, 31);

// The shown main window with the reports page current, over the large database.
struct Workplace {
    Workplace() {
        std::filesystem::remove(paths::db_path());
        db::init();
        bench_data::fill_database({CUSTOMERS, 3, SESSIONS});
        window = std::make_unique<MainWindow>();
        window->show();
        window->nav->button(1)->click();
        QApplication::processEvents();
    }
    std::unique_ptr<MainWindow> window;
};

// Made at first use; dropped in main while the application object still exists.
std::unique_ptr<Workplace>& current_workplace() {
    static std::unique_ptr<Workplace> place;
    return place;
}

Workplace& workplace() {
    if (!current_workplace()) {
        current_workplace() = std::make_unique<Workplace>();
    }
    return *current_workplace();
}

std::vector<db::Session> year_sessions() {
    return db::list_sessions(YEAR_FROM.toString(Qt::ISODate).toStdString(),
                             YEAR_TO.toString(Qt::ISODate).toStdString());
}

void BM_ListSessionsYear(benchmark::State& state) {
    workplace();
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = year_sessions().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_ReportRefreshYear(benchmark::State& state) {
    ReportsPage* page = workplace().window->reports();
    page->date_from->setDate(YEAR_FROM);
    page->date_to->setDate(YEAR_TO);
    for (auto _ : state) {
        page->refresh();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = page->table->model()->rowCount();
}

// Back from the customers page to the reports page of a year, nothing changed meanwhile, up to
// the repainted window.
void BM_ReportShowAgainYear(benchmark::State& state) {
    MainWindow& window = *workplace().window;
    ReportsPage* page = window.reports();
    page->date_from->setDate(YEAR_FROM);
    page->date_to->setDate(YEAR_TO);
    for (auto _ : state) {
        state.PauseTiming();
        window.nav->button(0)->click();
        paint_now(window);
        state.ResumeTiming();
        window.nav->button(1)->click();
        paint_now(window);
    }
    state.counters["rows"] = page->table->model()->rowCount();
}

// The table's share of a refresh: the rows of a year billed, handed to the table and sized,
// without the query.
void BM_ReportRowsYear(benchmark::State& state) {
    ReportsPage* page = workplace().window->reports();
    const std::vector<db::Session> sessions = year_sessions();
    billing::Settings rules;
    rules.hourly_rate = 120'00;
    for (auto _ : state) {
        page->model->set_rows(sessions, rules);
        page->table->resizeColumnsToContents();
    }
}

void BM_ReportRefreshYearAndPaint(benchmark::State& state) {
    ReportsPage* page = workplace().window->reports();
    page->date_from->setDate(YEAR_FROM);
    page->date_to->setDate(YEAR_TO);
    for (auto _ : state) {
        page->refresh();
        QApplication::processEvents();
    }
}

// The newest sessions of the year, as many as asked, as the page would hand them to the PDF.
std::vector<db::Session> pdf_rows(const benchmark::State& state) {
    workplace();
    std::vector<db::Session> rows = year_sessions();
    rows.resize(std::min<std::size_t>(rows.size(), static_cast<std::size_t>(state.range(0))));
    return rows;
}

void write_pdf(benchmark::State& state, const std::vector<db::Session>& rows) {
    const reports::Report report(rows);
    const QString file = QString::fromStdString((paths::user_data_dir() / "Rapport.pdf").string());
    for (auto _ : state) {
        app::write_pdf(app::report_document(report, YEAR_FROM, YEAR_TO, std::nullopt), file);
    }
    state.counters["sessions"] = static_cast<double>(rows.size());
    state.counters["bytes"] = static_cast<double>(QFile(file).size());
    // REPORT_BENCH_KEEP_PDF=file keeps a copy of the PDF, to look at it.
    if (const QByteArray keep = qgetenv("REPORT_BENCH_KEEP_PDF"); !keep.isEmpty()) {
        QFile::remove(QString::fromUtf8(keep));
        QFile::copy(file, QString::fromUtf8(keep));
    }
}

void BM_ReportPdfWrite(benchmark::State& state) {
    write_pdf(state, pdf_rows(state));
}

// Notes of one to four lines, so that page breaks also fall inside rows.
void BM_ReportPdfWriteLongNotes(benchmark::State& state) {
    std::vector<db::Session> rows = pdf_rows(state);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string note;
        for (std::size_t line = 0; line <= i % 4; ++line) {
            note += "Server neu gestartet, Dienste geprüft und Protokolle gesichert. ";
        }
        rows[i].note = note;
    }
    write_pdf(state, rows);
}

} // namespace

BENCHMARK(BM_ListSessionsYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportRefreshYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportRowsYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportRefreshYearAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportShowAgainYear)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ReportPdfWrite)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("sessions")
    ->Arg(1000)
    ->Arg(10000);
BENCHMARK(BM_ReportPdfWriteLongNotes)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("sessions")
    ->Arg(1000)
    ->Arg(10000);

int main(int argc, char** argv) {
    return run_window_benchmarks(
        argc, argv, [](QApplication&) {}, [] { current_workplace().reset(); });
}
