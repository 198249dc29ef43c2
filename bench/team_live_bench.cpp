// Another technician's change on the team's server, up to this program's reloaded customer
// list: a commit on one connection, its notice heard by the listener of a second team store
// (the window's wiring: the store forgets its cache, the change count grows, DataChanges
// tells), and that store's list read into the list model. Twenty rounds over 1,000 customers;
// prints the medians of write → told (DataChanges::changed) and write → reloaded list model.
// Needs the server of scripts/with-postgres:
//   scripts/with-postgres build/bench/bin/team_live_bench
#include "app/common/data_changes.h"
#include "app/common/team_changes.h"
#include "app/customers/customer_list_model.h"
#include "core/team/change_listener.h"
#include "core/team/connection.h"
#include "core/team/schema.h"
#include "core/team/team_store.h"
#include "support/team_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int CUSTOMERS = 1000;
constexpr int ROUNDS = 20;
constexpr int GENEROUS_MS = 10'000;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (const auto missing = testing_support::team_server_missing()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    testing_support::TeamDatabase database;
    team::Connection other(database.server());
    team::ensure_schema(other);
    other.exec("INSERT INTO customers (name, created, updated) SELECT 'Kunde ' || n, "
               "'2024-05-01T09:00:00', '2024-05-01T09:00:00' FROM generate_series(1, $1) n",
               {CUSTOMERS});

    team::TeamStore team_store(database.server());
    // The window asks through the interface, with its defaults: every customer.
    store::DataStore& reader = team_store;
    DataChanges changes;
    CustomerListModel list;
    QElapsedTimer clock;
    clock.start();
    qint64 told_at = -1;
    qint64 reloaded_at = -1;
    QObject::connect(&changes, &DataChanges::changed, [&] {
        told_at = clock.nsecsElapsed();
        list.set_customers(reader.list_customers());
        reloaded_at = clock.nsecsElapsed();
    });
    const auto listener = app::listen_for_team_changes(reader);
    // Its first call, once it listens.
    if (!QTest::qWaitFor([&] { return reloaded_at >= 0; }, GENEROUS_MS)) {
        std::fprintf(stderr, "The listener did not start listening\n");
        return 1;
    }

    std::vector<double> told;
    std::vector<double> reloaded;
    for (int round = 0; round < ROUNDS; ++round) {
        const std::string name = "Aare AG " + std::to_string(round);
        reloaded_at = -1;
        clock.start();
        other.exec("UPDATE customers SET name = $1 WHERE id = $2", {name, 1 + round});
        const bool shown = QTest::qWaitFor(
            [&] {
                return reloaded_at >= 0 && list.row_of(1 + round) &&
                       list.index(*list.row_of(1 + round))
                           .data()
                           .toString()
                           .contains(QString::fromStdString(name));
            },
            GENEROUS_MS);
        if (!shown) {
            std::fprintf(stderr, "Round %d: the change did not reach the list\n", round);
            return 1;
        }
        told.push_back(static_cast<double>(told_at) / 1e6);
        reloaded.push_back(static_cast<double>(reloaded_at) / 1e6);
    }
    std::printf("team live change, %d customers, median of %d: write -> told %.2f ms, "
                "write -> reloaded list model %.2f ms (slowest %.2f ms)\n",
                CUSTOMERS, ROUNDS, median(told), median(reloaded),
                *std::max_element(reloaded.begin(), reloaded.end()));
    return 0;
}
