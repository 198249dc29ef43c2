// The writes of the program, to be killed at random moments by bench/kill-test. In the data
// folder that APPDATA names:
//   kill_target prepare OPERATION   sets the folder up and writes the first target file
//   kill_target run OPERATION       repeats the operation until it is killed
//   kill_target check OPERATION     exit code 0 when every target is a complete old or new file
// OPERATION is settings, customer_csv, session_csv, backup or restore. "run" appends "begin"
// and "end" around every operation to progress.txt, so that the script can tell a kill in the
// middle of a write from one between writes.
#include "core/connectors/connection_kinds.h"
#include "core/db/backup.h"
#include "core/db/csv.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "core/reports/session_csv.h"
#include "core/settings.h"
#include "large_database.h"
#include "platform/platform.h"

#include <SQLiteCpp/Database.h>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int CUSTOMERS = 3000;
constexpr int SESSIONS = 30000;
// A second state of the data for the restore: one customer more.
constexpr const char* STATE_B_CUSTOMER = "Zustand B";

// Runs each write it is handed between the progress marks.
using Step = std::function<void(const std::function<void()>&)>;

std::filesystem::path data_file(const char* name) {
    return paths::user_data_dir() / name;
}

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_all(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// --- settings: a file of some size whose paths alternate between two values ------------------

settings::Value settings_paths(char variant) {
    settings::Value paths = settings::Value::object();
    for (const connectors::ConnectionKind& kind : connectors::CONNECTION_KINDS) {
        if (connectors::installed_program(kind.key) != nullptr) {
            const std::string key(kind.key);
            paths[key] = std::string("C:\\Programme ") + variant + "\\" + key + "\\" +
                         std::string(2000, variant) + ".exe";
        }
    }
    return paths;
}

std::vector<std::string> settings_texts() {
    std::vector<std::string> texts;
    settings::Value copy = settings::Value::object();
    copy["notiz"] = std::string(100'000, 'n');
    for (char variant : {'A', 'B'}) {
        copy["paths"] = settings_paths(variant);
        texts.push_back(settings::serialize(copy));
    }
    return texts;
}

void prepare_settings() {
    write_all(paths::settings_path(), settings_texts().front());
}

void run_settings(const Step& step) {
    settings::Store store(paths::settings_path());
    for (char variant = 'A';; variant = variant == 'A' ? 'B' : 'A') {
        step([&] { store.set(settings::PATHS, settings_paths(variant)); });
    }
}

bool check_settings(std::string& problem) {
    const std::string text = read_all(paths::settings_path());
    for (const std::string& complete : settings_texts()) {
        if (text == complete) {
            return true;
        }
    }
    problem = "settings.json is neither the old nor the new file (" + std::to_string(text.size()) +
              " bytes)";
    return false;
}

// --- the two CSV exports: the target is the file written at preparation or a new export ------

std::filesystem::path export_file() {
    return paths::user_data_dir().parent_path() / "export.csv";
}

std::filesystem::path reference_file() {
    return paths::user_data_dir().parent_path() / "reference.csv";
}

void export_customers(const std::filesystem::path& file) {
    db::export_csv(file);
}

void export_sessions(const std::filesystem::path& file) {
    reports::export_sessions_csv(reports::Report(db::list_sessions("2000-01-01", "2999-12-31")),
                                 file);
}

void prepare_export(const std::function<void(const std::filesystem::path&)>& write) {
    write_all(export_file(), "an older file, shorter than the export\r\n");
    write(reference_file());
}

bool check_export(std::string& problem) {
    const std::string text = read_all(export_file());
    if (text == "an older file, shorter than the export\r\n" ||
        text == read_all(reference_file())) {
        return true;
    }
    problem = "export.csv is neither the old nor the new file (" + std::to_string(text.size()) +
              " bytes)";
    return false;
}

// --- databases -------------------------------------------------------------------------------

// The number of customers in a database that passes its integrity check, else -1. The live
// database is opened for writing, as the program opens it, so that SQLite rolls back what a
// killed write left in its journal.
int customers_in(const std::filesystem::path& file, std::string& problem, bool live = false) {
    SQLite::Database database(platform::path_to_utf8(file),
                              live ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY);
    const std::string integrity = database.execAndGet("PRAGMA integrity_check").getString();
    if (integrity != "ok") {
        problem = platform::path_to_utf8(file) + ": " + integrity;
        return -1;
    }
    return database.execAndGet("SELECT COUNT(*) FROM customers").getInt();
}

bool check_backups(std::string& problem) {
    if (customers_in(paths::db_path(), problem, true) != CUSTOMERS) {
        problem += " (live database)";
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(paths::backup_dir())) {
        const std::string name = platform::path_to_utf8(entry.path().filename());
        if (!name.starts_with("wartorium_") || !name.ends_with(".db")) {
            continue; // the temporary file of a copy that was killed
        }
        if (customers_in(entry.path(), problem) != CUSTOMERS) {
            problem = name + " is no complete backup " + problem;
            return false;
        }
    }
    return true;
}

void run_backups(const Step& step) {
    for (;;) {
        // The daily backup, made again and again: its file is removed before each copy.
        step([] {
            const std::filesystem::path today =
                paths::backup_dir() / ("wartorium_" + db::now_text().substr(0, 10) + ".db");
            std::filesystem::remove(today);
            db::backup();
        });
        step([] { db::backup_now(); });
    }
}

std::filesystem::path state_file(char state) {
    return paths::user_data_dir().parent_path() / (std::string("state_") + state + ".db");
}

void prepare_restore() {
    std::filesystem::copy_file(db::backup_now(), state_file('A'));
    db::CustomerData extra;
    extra.name = STATE_B_CUSTOMER;
    db::save_customer(extra);
    std::filesystem::copy_file(db::backup_now(), state_file('B'));
    db::restore(state_file('A'));
}

void run_restores(const Step& step) {
    for (char state = 'B';; state = state == 'A' ? 'B' : 'A') {
        step([state] { db::restore(state_file(state)); });
    }
}

bool check_restores(std::string& problem) {
    const int live = customers_in(paths::db_path(), problem, true);
    if (live != CUSTOMERS && live != CUSTOMERS + 1) {
        problem = "live database is neither state: " + problem;
        return false;
    }
    const std::filesystem::path safety = data_file("wartorium.db.before-restore");
    if (std::filesystem::exists(safety)) {
        const int kept = customers_in(safety, problem);
        if (kept != CUSTOMERS && kept != CUSTOMERS + 1) {
            problem = "safety copy is neither state: " + problem;
            return false;
        }
    }
    return true;
}

// --- one operation, its preparation and its check ----------------------------------------------

struct Operation {
    std::function<void()> prepare;
    std::function<void(const Step&)> run;
    std::function<bool(std::string&)> check;
};

// The export of one CSV over the same target, again and again.
Operation export_operation(void (*write)(const std::filesystem::path&)) {
    return {[write] { prepare_export(write); },
            [write](const Step& step) {
                for (;;) {
                    step([write] { write(export_file()); });
                }
            },
            check_export};
}

const std::map<std::string, Operation>& operations() {
    static const std::map<std::string, Operation> table = {
        {"settings", {prepare_settings, run_settings, check_settings}},
        {"customer_csv", export_operation(export_customers)},
        {"session_csv", export_operation(export_sessions)},
        {"backup", {[] { db::backup_now(); }, run_backups, check_backups}},
        {"restore", {prepare_restore, run_restores, check_restores}},
    };
    return table;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !operations().contains(argv[2])) {
        std::fprintf(stderr, "usage: APPDATA=FOLDER kill_target prepare|run|check "
                             "settings|customer_csv|session_csv|backup|restore\n");
        return 2;
    }
    const Operation& operation = operations().at(argv[2]);
    const std::string action = argv[1];
    try {
        if (action == "prepare") {
            db::init();
            bench_data::fill_database({CUSTOMERS, 3, SESSIONS});
            operation.prepare();
            return 0;
        }
        if (action == "run") {
            std::ofstream progress(data_file("progress.txt"), std::ios::app);
            operation.run([&progress](const std::function<void()>& write) {
                progress << "begin\n" << std::flush;
                write();
                progress << "end\n" << std::flush;
            });
        }
        if (action == "check") {
            std::string problem;
            if (operation.check(problem)) {
                return 0;
            }
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 2;
}
