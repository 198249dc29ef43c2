// The customer list query of one keystroke in the search field (list_customers with the search
// text, as the customers page calls it) over 10,000 customers of three connections each and
// 200,000 sessions: in the local file, and in a team database of the same rows on the server
// of scripts/with-postgres (skipped without one).
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/team/connection.h"
#include "core/team/local_into_team.h"
#include "core/team/team_store.h"
#include "large_database.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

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

Workplace& workplace() {
    static const auto place = std::make_unique<Workplace>();
    return *place;
}

struct TeamWorkplace {
    TeamWorkplace() {
        workplace();
        store = std::make_unique<team::TeamStore>(database.server());
        team::Connection team(database.server());
        SQLite::Database local = db::open_connection();
        team::move_local_into_team(local, team, {});
        team.exec("ANALYZE");
    }
    testing_support::TeamDatabase database;
    std::unique_ptr<team::TeamStore> store;
};

void BM_ListCustomersKeystroke(benchmark::State& state) {
    workplace();
    const std::string search = SEARCHES[state.range(0)];
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = db::list_customers(search).size();
    }
    state.counters["listed"] = static_cast<double>(listed);
}

// The team store reads the list once and searches it in memory; the first keystroke after a
// change reads it again, timed apart.
void BM_TeamListCustomersKeystroke(benchmark::State& state) {
    if (const auto missing = testing_support::team_server_missing()) {
        state.SkipWithError(missing->c_str());
        return;
    }
    static const auto place = std::make_unique<TeamWorkplace>();
    const std::string search = SEARCHES[state.range(0)];
    const bool after_change = state.range(1) != 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        if (after_change) {
            place->store->forget_cached();
        }
        listed = place->store->list_customers(search, {}, false).size();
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

BENCHMARK(BM_TeamListCustomersKeystroke)
    ->ArgNames({"search", "after_change"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
