#include "core/team/snapshot.h"

#include "core/atomic_file.h"
#include "core/db/database.h"
#include "core/team/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace team {

namespace {

// In the order the references between them allow; a table the local schema lacks is left out.
constexpr const char* TABLES[] = {"customers", "credentials", "connections",
                                  "invoices",  "sessions",    "hour_blocks"};

struct Column {
    std::string name;
    bool is_integer = false;
};

// The local table's columns: the team-only ones are not among them.
std::vector<Column> local_columns(SQLite::Database& local, const char* table) {
    SQLite::Statement query(local, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    query.bind(1, table);
    std::vector<Column> columns;
    while (query.executeStep()) {
        columns.push_back(
            {query.getColumn(0).getString(), query.getColumn(1).getString() == "INTEGER"});
    }
    return columns;
}

void copy_table(Connection& team, SQLite::Database& local, const char* table) {
    const std::vector<Column> columns = local_columns(local, table);
    if (columns.empty()) {
        return;
    }
    std::string names;
    std::string places;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        names += (index == 0 ? "" : ", ") + columns[index].name;
        places += (index == 0 ? "?" : ", ?");
    }
    const Result rows = team.exec("SELECT " + names + " FROM " + table + " ORDER BY id");
    SQLite::Statement insert(local, "INSERT INTO " + std::string(table) + " (" + names +
                                        ") VALUES (" + places + ")");
    for (int row = 0; row < rows.rows(); ++row) {
        insert.reset();
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            if (rows.is_null(row, column)) {
                insert.bind(column + 1);
            } else if (columns[static_cast<std::size_t>(column)].is_integer) {
                insert.bind(column + 1, rows.integer(row, column));
            } else {
                insert.bind(column + 1, rows.text(row, column));
            }
        }
        insert.exec();
    }
}

} // namespace

void write_snapshot(Connection& connection, const std::filesystem::path& path) {
    atomic_file::replace(path, [&connection](const std::filesystem::path& temporary) {
        SQLite::Database local =
            db::open_database(temporary, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db::create_schema(local);
        local.exec("BEGIN");
        connection.transaction([&local](Connection& team) {
            team.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
            for (const char* table : TABLES) {
                copy_table(team, local, table);
            }
        });
        local.exec("COMMIT");
    });
}

TemporarySnapshot::TemporarySnapshot(Connection& connection) {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("wartorium-team-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    file_ = folder_ / "team.db";
    try {
        write_snapshot(connection, file_);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw;
    }
}

TemporarySnapshot::~TemporarySnapshot() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace team
