// One keystroke in the search field of the customers page (the whole refresh: query, count, list
// rebuild and, after a change of the data, the detail pane; then the repaint of the window) with
// 1,000 and 10,000 customers of three connections each and 200,000 sessions, beside the same
// keystroke in the anchor window and the bare list_customers call on the same file.
#include "anchor_window.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/paths.h"
#include "core/settings.h"
#include "large_database.h"
#include "support/temp_data_dir.h"
#include "window_bench_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int CONNECTIONS = 3;
constexpr int SESSIONS = 200000;
// A narrowing search that lists about one customer in twelve, and the empty search (the search
// field cleared), which lists every customer.
const char* const SEARCHES[] = {"Müller", ""};

// The shown main window over a database of one size; the benchmarks of one size run one after
// another, so one is kept at a time, all in the one data folder of the run (the settings store
// keeps the folder it first saw).
struct Workplace {
    explicit Workplace(int size) : customers(size) {
        std::filesystem::remove(paths::db_path());
        db::init();
        bench_data::fill_database({size, CONNECTIONS, SESSIONS});
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
    }

    int customers;
    std::unique_ptr<MainWindow> window;
};

// Kept until main ends, before the application object goes.
std::unique_ptr<Workplace>& current_workplace() {
    static std::unique_ptr<Workplace> current;
    return current;
}

Workplace& workplace(int customers) {
    std::unique_ptr<Workplace>& current = current_workplace();
    if (!current || current->customers != customers) {
        current.reset();
        current = std::make_unique<Workplace>(customers);
    }
    return *current;
}

// Types the benchmark's search text, or the same text with a trailing blank, which searches the
// same (the page trims it), so every keystroke is one query.
class Typist {
public:
    Typist(QLineEdit* search, const benchmark::State& state)
        : search_(search), text_(QString::fromUtf8(SEARCHES[state.range(1)])) {}

    void keystroke() {
        odd_ = !odd_;
        search_->setText(odd_ ? text_ + ' ' : text_);
    }

private:
    QLineEdit* search_;
    QString text_;
    bool odd_ = false;
};

// The refresh alone: the window's painting and the deletion of the old pane are left out.
void BM_KeystrokeRefresh(benchmark::State& state) {
    Workplace& place = workplace(static_cast<int>(state.range(0)));
    Typist typist(place.window->customers->search, state);
    for (auto _ : state) {
        typist.keystroke();
        state.PauseTiming();
        paint_now(*place.window);
        state.ResumeTiming();
    }
    state.counters["listed"] = place.window->customers->list->model()->rowCount();
}

// The keystroke up to the repainted window.
void BM_KeystrokeRefreshAndPaint(benchmark::State& state) {
    Workplace& place = workplace(static_cast<int>(state.range(0)));
    Typist typist(place.window->customers->search, state);
    for (auto _ : state) {
        typist.keystroke();
        paint_now(*place.window);
    }
}

// The keystroke up to the repainted window after a change of the data, so that the detail pane
// of the current customer is built anew as well.
void BM_KeystrokeNewPaneAndPaint(benchmark::State& state) {
    Workplace& place = workplace(static_cast<int>(state.range(0)));
    Typist typist(place.window->customers->search, state);
    for (auto _ : state) {
        state.PauseTiming();
        db::note_change();
        state.ResumeTiming();
        typist.keystroke();
        paint_now(*place.window);
    }
}

// The same keystroke in the anchor window over the same database, up to its repaint.
void BM_AnchorKeystrokeAndPaint(benchmark::State& state) {
    workplace(static_cast<int>(state.range(0)));
    AnchorWindow anchor;
    anchor.show();
    paint_now(anchor);
    Typist typist(anchor.search, state);
    for (auto _ : state) {
        typist.keystroke();
        paint_now(anchor);
    }
    state.counters["listed"] = anchor.list->count();
}

// The list query alone, as the page runs it for the keystroke; the search has its SQL function
// in the program only, so the sqlite3 shell cannot run it.
void BM_ListCustomers(benchmark::State& state) {
    workplace(static_cast<int>(state.range(0)));
    const std::string search = SEARCHES[state.range(1)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(db::list_customers(search));
    }
}

// A warm-up before the measured runs (the first keystrokes fill caches: fonts, the query's
// pages), then repetitions enough for a steady median.
void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"customers", "search"});
    benchmark->Unit(benchmark::kMillisecond);
    benchmark->MinWarmUpTime(1.0);
    benchmark->MinTime(1.0);
    benchmark->Repetitions(7);
}

} // namespace

// Grouped by size, so that each database is made once.
BENCHMARK(BM_KeystrokeRefresh)->Apply(sizes)->Args({1000, 0})->Args({1000, 1});
BENCHMARK(BM_KeystrokeRefreshAndPaint)->Apply(sizes)->Args({1000, 0})->Args({1000, 1});
BENCHMARK(BM_KeystrokeNewPaneAndPaint)->Apply(sizes)->Args({1000, 0})->Args({1000, 1});
BENCHMARK(BM_AnchorKeystrokeAndPaint)->Apply(sizes)->Args({1000, 0})->Args({1000, 1});
BENCHMARK(BM_ListCustomers)->Apply(sizes)->Args({1000, 0})->Args({1000, 1});
BENCHMARK(BM_KeystrokeRefresh)->Apply(sizes)->Args({10000, 0})->Args({10000, 1});
BENCHMARK(BM_KeystrokeRefreshAndPaint)->Apply(sizes)->Args({10000, 0})->Args({10000, 1});
BENCHMARK(BM_KeystrokeNewPaneAndPaint)->Apply(sizes)->Args({10000, 0})->Args({10000, 1});
BENCHMARK(BM_AnchorKeystrokeAndPaint)->Apply(sizes)->Args({10000, 0})->Args({10000, 1});
BENCHMARK(BM_ListCustomers)->Apply(sizes)->Args({10000, 0})->Args({10000, 1});

int main(int argc, char** argv) {
    return run_window_benchmarks(argc, argv, load_program_style,
                                 [] { current_workplace().reset(); });
}
