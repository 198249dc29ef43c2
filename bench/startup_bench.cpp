// Start-up up to the first painted window over 1,000 and 10,000 customers of three connections
// each and 200,000 sessions: the main window built, shown and painted, beside the anchor window
// over the same database. The Qt application, the style sheet and the schema are set up once, as
// the program does before it builds its window.
#include "anchor_window.h"
#include "app/main_window.h"
#include "core/db/database.h"
#include "core/paths.h"
#include "large_database.h"
#include "window_bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

constexpr int CONNECTIONS = 3;
constexpr int SESSIONS = 200000;

// The database of one size; the benchmarks of one size run one after another.
void database_of(int customers) {
    static int current = 0;
    if (current != customers) {
        std::filesystem::remove(paths::db_path());
        db::init();
        bench_data::fill_database({customers, CONNECTIONS, SESSIONS});
        current = customers;
    }
}

template <class Window> void start_up(benchmark::State& state) {
    database_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        db::init();
        auto window = std::make_unique<Window>();
        window->show();
        paint_now(*window);
        state.PauseTiming();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_StartUp(benchmark::State& state) {
    start_up<MainWindow>(state);
}

void BM_AnchorStartUp(benchmark::State& state) {
    start_up<AnchorWindow>(state);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"customers"});
    benchmark->Unit(benchmark::kMillisecond);
    benchmark->MinWarmUpTime(1.0);
    benchmark->MinTime(1.0);
    benchmark->Repetitions(7);
}

} // namespace

BENCHMARK(BM_StartUp)->Apply(sizes)->Arg(1000);
BENCHMARK(BM_AnchorStartUp)->Apply(sizes)->Arg(1000);
BENCHMARK(BM_StartUp)->Apply(sizes)->Arg(10000);
BENCHMARK(BM_AnchorStartUp)->Apply(sizes)->Arg(10000);

int main(int argc, char** argv) {
    return run_window_benchmarks(argc, argv, load_program_style, [] {});
}
