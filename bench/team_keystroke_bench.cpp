// One keystroke in the customers page's search field, up to the repainted window, over 10,000
// customers of three connections each and 200,000 sessions: on the local file and on the same
// data in a team database on the server that scripts/with-postgres runs (its PG* variables), in
// one run so that the two stand side by side.
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "core/db/database.h"
#include "core/paths.h"
#include "core/store/local_store.h"
#include "core/team/local_into_team.h"
#include "core/team/team_store.h"
#include "large_database.h"
#include "support/team_database.h"
#include "window_bench_main.h"

#include <QLineEdit>
#include <QListView>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int CUSTOMERS = 10000;
constexpr int CONNECTIONS = 3;
constexpr int SESSIONS = 200000;
const char* const SEARCHES[] = {"Müller", ""};

// The local file, filled once, and the team database that holds the same rows.
struct Data {
    Data() {
        db::init();
        bench_data::fill_database({CUSTOMERS, CONNECTIONS, SESSIONS});
        SQLite::Database local = db::open_connection();
        team::Connection connection(team.server());
        team::move_local_into_team(local, connection, {});
    }
    testing_support::TeamDatabase team;
};

Data& data() {
    static Data instance;
    return instance;
}

// The shown main window over the store of the benchmark's first argument (0 local, 1 team).
struct Workplace {
    explicit Workplace(bool team_store) : on_team(team_store) {
        if (team_store) {
            store::use(std::make_unique<team::TeamStore>(data().team.server()));
        } else {
            store::use(std::make_unique<store::LocalStore>());
        }
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
    }
    bool on_team;
    std::unique_ptr<MainWindow> window;
};

std::unique_ptr<Workplace>& current_workplace() {
    static std::unique_ptr<Workplace> current;
    return current;
}

Workplace& workplace(bool on_team) {
    data();
    std::unique_ptr<Workplace>& current = current_workplace();
    if (!current || current->on_team != on_team) {
        current.reset();
        current = std::make_unique<Workplace>(on_team);
    }
    return *current;
}

// The search text, and the same with a trailing blank in turn (the page trims it): every
// keystroke is one search.
void BM_Keystroke(benchmark::State& state) {
    Workplace& place = workplace(state.range(0) == 1);
    QLineEdit* search = place.window->customers->search;
    const QString text = QString::fromUtf8(SEARCHES[state.range(1)]);
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        search->setText(odd ? text + ' ' : text);
        paint_now(*place.window);
    }
    state.counters["listed"] = place.window->customers->list->model()->rowCount();
}

void arguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"team", "search"});
    benchmark->Unit(benchmark::kMillisecond);
    benchmark->MinWarmUpTime(1.0);
    benchmark->MinTime(1.0);
    benchmark->Repetitions(7);
    for (int search = 0; search < 2; ++search) {
        benchmark->Args({0, search});
        benchmark->Args({1, search});
    }
}

} // namespace

BENCHMARK(BM_Keystroke)->Apply(arguments);

int main(int argc, char** argv) {
    return run_window_benchmarks(argc, argv, load_program_style, [] {
        current_workplace().reset();
        store::use(std::make_unique<store::LocalStore>());
    });
}
