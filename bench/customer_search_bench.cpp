// The customer list query of one keystroke in the search field (list_customers with the search
// text, as the customers page calls it) over 10,000 customers of three connections each and
// 200,000 sessions.
#include "core/db/customers.h"
#include "core/db/database.h"
#include "large_database.h"
#include "support/temp_data_dir.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int CUSTOMERS = 10000;
constexpr int CONNECTIONS = 3;
constexpr int SESSIONS = 200000;
// A narrowing search (about one customer in twelve), the cleared search field (every customer),
// a search that finds nothing (every customer compared in full) and two words.
const char* const SEARCHES[] = {"Müller", "", "zzz", "gmbh weiss"};

struct Workplace {
    Workplace() {
        db::init();
        bench_data::fill_database({CUSTOMERS, CONNECTIONS, SESSIONS});
    }
    testing_support::TempDataDir folder;
};

void BM_ListCustomersKeystroke(benchmark::State& state) {
    static const auto place = std::make_unique<Workplace>();
    const std::string search = SEARCHES[state.range(0)];
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = db::list_customers(search).size();
    }
    state.counters["listed"] = static_cast<double>(listed);
}

} // namespace

BENCHMARK(BM_ListCustomersKeystroke)
    ->ArgName("search")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
