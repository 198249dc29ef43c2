// The customer CSV export and import of 1,000 and 10,000 customers with three connections
// each, beside the sqlite3 shell's ".import" of the same file into a plain table.
#include "core/db/csv.h"
#include "core/db/database.h"
#include "core/paths.h"
#include "large_database.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr int CONNECTIONS = 3;

// A data folder whose database holds `customers` customers, and their export.
struct ExportedDatabase {
    explicit ExportedDatabase(benchmark::State& state) {
        db::init();
        bench_data::fill_database({static_cast<int>(state.range(0)), CONNECTIONS, 0});
        db::export_csv(file());
    }
    std::filesystem::path file() const { return folder.root() / "kunden.csv"; }

    testing_support::TempDataDir folder;
};

void empty_live_database() {
    std::filesystem::remove(paths::db_path());
    db::init();
}

void BM_ExportCsv(benchmark::State& state) {
    ExportedDatabase data(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(db::export_csv(data.file()));
    }
}

void BM_ImportCsv(benchmark::State& state) {
    ExportedDatabase data(state);
    for (auto _ : state) {
        state.PauseTiming();
        empty_live_database();
        state.ResumeTiming();
        if (db::import_csv(data.file()) != state.range(0)) {
            state.SkipWithError("wrong number of customers imported");
        }
    }
}

// The sqlite3 shell reading the same file into a table of ten text columns.
void BM_Sqlite3ShellImport(benchmark::State& state) {
    ExportedDatabase data(state);
    const auto plain = data.folder.root() / "plain.db";
    const std::string command = "sqlite3 '" + platform::path_to_utf8(plain) +
                                "' -cmd '.mode csv' -cmd '.separator ;' '.import --skip 1 " +
                                platform::path_to_utf8(data.file()) + " kunden'";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(plain);
        SQLite::Database(platform::path_to_utf8(plain),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
            .exec("CREATE TABLE kunden (name, company, phone, email, tags, notes, favorite, type, "
                  "address, label)");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sqlite3 failed");
        }
    }
}

} // namespace

BENCHMARK(BM_ExportCsv)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3ShellImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
