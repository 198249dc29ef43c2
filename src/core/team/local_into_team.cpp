#include "core/team/local_into_team.h"

#include "core/team/connection.h"
#include "core/team/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace team {

namespace {

// In the order the references need.
constexpr const char* TABLES[] = {"customers", "connections", "invoices", "sessions",
                                  "hour_blocks"};
// libpq takes at most 65535 parameters per statement.
constexpr std::size_t PARAMETERS_PER_STATEMENT = 60000;

std::vector<std::string> local_columns(SQLite::Database& local, const std::string& table) {
    std::vector<std::string> columns;
    SQLite::Statement info(local, "SELECT name FROM pragma_table_info(?)");
    info.bind(1, table);
    while (info.executeStep()) {
        columns.push_back(info.getColumn(0).getString());
    }
    return columns;
}

std::set<std::string> team_columns(Connection& team, const std::string& table) {
    const Result rows = team.exec("SELECT column_name FROM information_schema.columns "
                                  "WHERE table_schema = current_schema() AND table_name = $1",
                                  {table});
    std::set<std::string> columns;
    for (int row = 0; row < rows.rows(); ++row) {
        columns.insert(rows.text(row, 0));
    }
    return columns;
}

// The columns both schemas have, in the local order; names come from the two catalogs only.
std::vector<std::string> shared_columns(SQLite::Database& local, Connection& team,
                                        const std::string& table) {
    const std::set<std::string> theirs = team_columns(team, table);
    std::vector<std::string> columns = local_columns(local, table);
    std::erase_if(columns, [&](const std::string& column) { return !theirs.contains(column); });
    return columns;
}

void send(Connection& team, const std::string& insert, std::size_t width,
          std::vector<Param>& values) {
    if (values.empty()) {
        return;
    }
    std::string sql = insert;
    const std::size_t rows = values.size() / width;
    for (std::size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ",(";
        for (std::size_t column = 0; column < width; ++column) {
            sql += (column == 0 ? "$" : ",$") + std::to_string(row * width + column + 1);
        }
        sql += ')';
    }
    team.exec(sql, values);
    values.clear();
}

std::int64_t copy_table(SQLite::Database& local, Connection& team, const std::string& table) {
    const std::vector<std::string> columns = shared_columns(local, team, table);
    std::string names;
    std::string quoted_names;
    for (const std::string& column : columns) {
        names += (names.empty() ? "\"" : ", \"") + column + "\"";
        quoted_names += (quoted_names.empty() ? "" : ", ") + team.identifier(column);
    }
    SQLite::Statement rows(local, "SELECT " + names + " FROM \"" + table + "\" ORDER BY id");
    const std::string insert = "INSERT INTO " + team.identifier(table) + " (" + quoted_names +
                               ") OVERRIDING SYSTEM VALUE VALUES ";
    const std::size_t rows_per_statement = PARAMETERS_PER_STATEMENT / columns.size();
    std::vector<Param> values;
    std::int64_t count = 0;
    while (rows.executeStep()) {
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            const SQLite::Column value = rows.getColumn(column);
            values.emplace_back(value.isNull() ? Param(std::nullopt) : Param(value.getString()));
        }
        if (++count % static_cast<std::int64_t>(rows_per_statement) == 0) {
            send(team, insert, columns.size(), values);
        }
    }
    send(team, insert, columns.size(), values);
    // The next id the team gives follows the moved ones.
    team.exec("SELECT setval(pg_get_serial_sequence($1, 'id'), "
              "greatest((SELECT max(id) FROM " +
                  team.identifier(table) + "), 1), (SELECT count(*) > 0 FROM " +
                  team.identifier(table) + "))",
              {table});
    return count;
}

} // namespace

MovedRows move_local_into_team(SQLite::Database& local, Connection& team) {
    ensure_schema(team);
    return team.transaction([&](Connection& moving) {
        if (moving.exec("SELECT EXISTS (SELECT 1 FROM customers) AS held").boolean(0, "held")) {
            throw TeamError(TeamError::Kind::failed, "",
                            "Die Team-Datenbank auf " + moving.server_name() +
                                " enthält schon Kunden; lokale Daten werden nur in eine leere "
                                "Team-Datenbank übernommen.");
        }
        MovedRows moved;
        std::int64_t* counts[] = {&moved.customers, &moved.connections, &moved.invoices,
                                  &moved.sessions, &moved.hour_blocks};
        for (std::size_t table = 0; table < std::size(TABLES); ++table) {
            *counts[table] = copy_table(local, moving, TABLES[table]);
        }
        return moved;
    });
}

} // namespace team
