#include "core/team/local_into_team.h"

#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/file_identity.h"
#include "core/team/connection.h"
#include "core/team/schema.h"
#include "core/team/team_row_writer.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace team {

namespace {

// Any number of the program's own: one move at a time, so that two runs from the same file
// cannot both take a row.
constexpr const char* MOVING_LOCK = "4711020502";
// libpq takes at most 65535 parameters per statement.
constexpr std::size_t PARAMETERS_PER_STATEMENT = 60000;

using Value = std::optional<std::string>;

// One local row: its id and the values of the columns both schemas have.
struct LocalRow {
    db::Id id = 0;
    std::vector<Value> values;
};

struct LocalTable {
    std::vector<std::string> columns;
    std::vector<LocalRow> rows;

    const Value& value(const LocalRow& row, const std::string& column) const {
        static const Value none;
        const auto at = std::find(columns.begin(), columns.end(), column);
        return at == columns.end() ? none
                                   : row.values[static_cast<std::size_t>(at - columns.begin())];
    }
};

// The team's id of each local row taken, by table.
using IdMap = std::map<std::string, std::unordered_map<db::Id, db::Id>>;

// Writes one row's values into the team and gives its new id; the columns it takes itself.
using Insert = std::function<db::Id(TeamRowWriter&, const LocalTable&, const LocalRow&)>;

struct Reference {
    const char* column;
    const char* table;
};

struct Table {
    const char* name;
    std::int64_t RowCounts::*count;
    std::vector<Reference> references;
    // The columns `insert` writes; the others of the row follow in an update. Empty: a plain
    // insert of every column.
    std::set<std::string> written;
    Insert insert;
};

std::string text_or_empty(const Value& value) {
    return value.value_or(std::string());
}

std::optional<db::Id> id_of(const Value& value) {
    return value ? std::optional<db::Id>(std::stoll(*value)) : std::nullopt;
}

// In the order the references need; passwords through the row writer, which seals them.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"customers", &RowCounts::customers, {}, {}, {}},
        {"credentials",
         &RowCounts::credentials,
         {{"customer_id", "customers"}},
         {"customer_id", "name", "username", "password_enc"},
         [](TeamRowWriter& writer, const LocalTable& table, const LocalRow& row) {
             return writer.credential(id_of(table.value(row, "customer_id")),
                                      text_or_empty(table.value(row, "name")),
                                      text_or_empty(table.value(row, "username")),
                                      text_or_empty(table.value(row, "password_enc")));
         }},
        {"connections",
         &RowCounts::connections,
         {{"customer_id", "customers"}, {"credential_id", "credentials"}},
         {"customer_id", "type", "address", "label", "username", "password_enc"},
         [](TeamRowWriter& writer, const LocalTable& table, const LocalRow& row) {
             db::ConnectionData data;
             data.type = text_or_empty(table.value(row, "type"));
             data.address = text_or_empty(table.value(row, "address"));
             data.label = text_or_empty(table.value(row, "label"));
             data.username = text_or_empty(table.value(row, "username"));
             data.password_enc = text_or_empty(table.value(row, "password_enc"));
             return writer.connection(id_of(table.value(row, "customer_id")).value_or(0), data);
         }},
        {"invoices", &RowCounts::invoices, {{"customer_id", "customers"}}, {}, {}},
        {"sessions",
         &RowCounts::sessions,
         {{"customer_id", "customers"},
          {"connection_id", "connections"},
          {"invoice_id", "invoices"}},
         {},
         {}},
        {"hour_blocks", &RowCounts::hour_blocks, {{"customer_id", "customers"}}, {}, {}},
    };
    return all;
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

// The local rows with the columns both schemas have but the id; names come from the two
// catalogs only.
LocalTable read_local(SQLite::Database& local, Connection& team, const char* table) {
    LocalTable read;
    if (!db::has_table(local, table)) {
        return read;
    }
    const std::set<std::string> theirs = team_columns(team, table);
    SQLite::Statement info(local, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    info.bind(1, table);
    while (info.executeStep()) {
        const std::string column = info.getColumn(0).getString();
        if (column != "id" && theirs.contains(column)) {
            read.columns.push_back(column);
        }
    }
    std::string names = "\"id\"";
    for (const std::string& column : read.columns) {
        names += ", \"" + column + "\"";
    }
    SQLite::Statement rows(local,
                           "SELECT " + names + " FROM \"" + std::string(table) + "\" ORDER BY id");
    while (rows.executeStep()) {
        LocalRow row{rows.getColumn(0).getInt64(), {}};
        for (int column = 1; column <= static_cast<int>(read.columns.size()); ++column) {
            const SQLite::Column value = rows.getColumn(column);
            row.values.push_back(value.isNull() ? Value() : Value(value.getString()));
        }
        read.rows.push_back(std::move(row));
    }
    return read;
}

// The rows this file gave the team before that the team still has; forgets the others.
std::unordered_map<db::Id, db::Id> moved_before(Connection& team, const std::string& source,
                                                const char* table) {
    const std::string rows = team.identifier(table);
    team.exec("DELETE FROM moved_rows m WHERE source = $1 AND table_name = $2 AND NOT EXISTS "
              "(SELECT 1 FROM " +
                  rows + " t WHERE t.id = m.team_id)",
              {source, table});
    const Result found =
        team.exec("SELECT local_id, team_id FROM moved_rows WHERE source = $1 AND table_name = $2",
                  {source, table});
    std::unordered_map<db::Id, db::Id> moved;
    for (int row = 0; row < found.rows(); ++row) {
        moved.emplace(found.integer(row, 0), found.integer(row, 1));
    }
    return moved;
}

// The local numbers of the invoices to take whose number or place in the count the team has
// given already.
std::vector<std::string> numbers_taken(Connection& team, const LocalTable& invoices,
                                       const std::unordered_map<db::Id, db::Id>& moved) {
    std::vector<std::string> taken;
    for (const LocalRow& row : invoices.rows) {
        if (moved.contains(row.id)) {
            continue;
        }
        const std::string number = text_or_empty(invoices.value(row, "number"));
        if (team.exec("SELECT EXISTS (SELECT 1 FROM invoices WHERE number = $1 OR "
                      "(year = $2 AND sequence = $3)) AS taken",
                      {number, invoices.value(row, "year"), invoices.value(row, "sequence")})
                .boolean(0, "taken")) {
            taken.push_back(number);
        }
    }
    return taken;
}

[[noreturn]] void refuse_numbers(Connection& team, const std::vector<std::string>& taken) {
    std::string list;
    for (const std::string& number : taken) {
        list += (list.empty() ? "" : ", ") + number;
    }
    const bool one = taken.size() == 1;
    throw TeamError(TeamError::Kind::failed, "",
                    (one ? "Die Rechnung " + list + " hat eine Nummer, die"
                         : "Die Rechnungen " + list + " haben Nummern, die") +
                        " das Team auf " + team.server_name() +
                        " schon vergeben hat; eine Rechnungsnummer wird nie zweimal vergeben. "
                        "Es wurde nichts übernommen.");
}

// The row's values with its references turned into the team's ids; a reference to a row the
// file no longer has stays empty.
std::vector<Value> mapped_values(const Table& table, const LocalTable& local, const LocalRow& row,
                                 const IdMap& ids) {
    std::vector<Value> values = row.values;
    for (const Reference& reference : table.references) {
        const auto at = std::find(local.columns.begin(), local.columns.end(), reference.column);
        if (at == local.columns.end()) {
            continue;
        }
        Value& value = values[static_cast<std::size_t>(at - local.columns.begin())];
        if (!value) {
            continue;
        }
        const auto& of_table = ids.at(reference.table);
        const auto found = of_table.find(std::stoll(*value));
        value = found == of_table.end() ? Value() : Value(std::to_string(found->second));
    }
    return values;
}

// Inserts rows of `width` values each, as many to a statement as libpq takes; `into` is the
// statement up to its VALUES.
void insert_rows(Connection& team, const std::string& into, std::size_t width,
                 const std::vector<Param>& values) {
    const std::size_t per_statement = PARAMETERS_PER_STATEMENT / width * width;
    for (std::size_t first = 0; first < values.size(); first += per_statement) {
        const std::size_t last = std::min(values.size(), first + per_statement);
        std::string sql = into;
        for (std::size_t at = first; at < last; ++at) {
            const std::size_t place = at - first + 1;
            sql += (at == first                 ? "("
                    : (at - first) % width == 0 ? "), ("
                                                : ", ") +
                   ("$" + std::to_string(place));
        }
        sql += ")";
        team.exec(sql, std::vector<Param>(values.begin() + static_cast<std::ptrdiff_t>(first),
                                          values.begin() + static_cast<std::ptrdiff_t>(last)));
    }
}

// New ids of the table's own count, one statement for all.
std::vector<db::Id> reserve_ids(Connection& team, const char* table, std::size_t count) {
    const Result reserved = team.exec("SELECT nextval(pg_get_serial_sequence($1, 'id')) AS id "
                                      "FROM generate_series(1, $2::integer)",
                                      {table, count});
    std::vector<db::Id> ids;
    for (int row = 0; row < reserved.rows(); ++row) {
        ids.push_back(reserved.integer(row, 0));
    }
    return ids;
}

// The columns the table's own insert left out, set on the new row.
void update_rest(Connection& team, const Table& table, const LocalTable& local,
                 const std::vector<Value>& values, db::Id id) {
    std::string sets;
    std::vector<Param> params;
    for (std::size_t column = 0; column < local.columns.size(); ++column) {
        if (table.written.contains(local.columns[column])) {
            continue;
        }
        params.emplace_back(values[column]);
        sets += (sets.empty() ? "" : ", ") + team.identifier(local.columns[column]) + " = $" +
                std::to_string(params.size());
    }
    if (sets.empty()) {
        return;
    }
    params.emplace_back(id);
    team.exec("UPDATE " + team.identifier(table.name) + " SET " + sets + " WHERE id = $" +
                  std::to_string(params.size()),
              params);
}

// Notes the rows taken.
void note_moved(Connection& team, const std::string& source, const char* table,
                const std::vector<std::pair<db::Id, db::Id>>& taken) {
    std::vector<Param> values;
    for (const auto& [local_id, team_id] : taken) {
        values.insert(values.end(), {source, table, local_id, team_id});
    }
    insert_rows(team, "INSERT INTO moved_rows (source, table_name, local_id, team_id) VALUES ", 4,
                values);
}

// Takes the table's rows that no earlier run took, their references turned into the team's
// ids; gives the local and the team's id of each.
std::vector<std::pair<db::Id, db::Id>> take_rows(Connection& team, TeamRowWriter& writer,
                                                 const Table& table, const LocalTable& local,
                                                 const IdMap& ids, MovedIntoTeam& moved) {
    const auto& before = ids.at(table.name);
    std::vector<const LocalRow*> waiting;
    for (const LocalRow& row : local.rows) {
        if (before.contains(row.id)) {
            ++(moved.already.*table.count);
        } else {
            waiting.push_back(&row);
        }
    }
    moved.copied.*table.count += static_cast<std::int64_t>(waiting.size());
    std::vector<std::pair<db::Id, db::Id>> taken;
    if (table.insert) {
        for (const LocalRow* row : waiting) {
            const LocalRow mapped{row->id, mapped_values(table, local, *row, ids)};
            const db::Id id = table.insert(writer, local, mapped);
            update_rest(team, table, local, mapped.values, id);
            taken.emplace_back(row->id, id);
        }
        return taken;
    }
    if (waiting.empty()) {
        return taken;
    }
    const std::vector<db::Id> new_ids = reserve_ids(team, table.name, waiting.size());
    std::string into = "INSERT INTO " + team.identifier(table.name) + " (id";
    for (const std::string& column : local.columns) {
        into += ", " + team.identifier(column);
    }
    into += ") VALUES ";
    std::vector<Param> values;
    for (std::size_t at = 0; at < waiting.size(); ++at) {
        values.emplace_back(new_ids[at]);
        for (const Value& value : mapped_values(table, local, *waiting[at], ids)) {
            values.emplace_back(value);
        }
        taken.emplace_back(waiting[at]->id, new_ids[at]);
    }
    insert_rows(team, into, local.columns.size() + 1, values);
    return taken;
}

} // namespace

std::string moved_text(const MovedIntoTeam& moved) {
    const std::string copied = listed(moved.copied);
    std::string text = copied.empty() ? "Nichts Neues übernommen" : copied + " übernommen";
    if (moved.already.total() > 0) {
        text += "; " + listed(moved.already) + (moved.already.total() == 1 ? " war" : " waren") +
                " schon im Team";
    }
    return text;
}

MovedIntoTeam move_local_into_team(SQLite::Database& local, Connection& team,
                                   const std::optional<KeptKey>& key) {
    ensure_schema(team);
    const std::string source = db::file_identity(local);
    std::map<std::string, LocalTable> read;
    for (const Table& table : tables()) {
        read[table.name] = read_local(local, team, table.name);
    }
    return team.transaction([&](Connection& moving) {
        moving.exec("SELECT pg_advisory_xact_lock($1::bigint)", {MOVING_LOCK});
        IdMap ids;
        for (const Table& table : tables()) {
            ids[table.name] = moved_before(moving, source, table.name);
        }
        const std::vector<std::string> taken =
            numbers_taken(moving, read.at("invoices"), ids.at("invoices"));
        if (!taken.empty()) {
            refuse_numbers(moving, taken);
        }
        MovedIntoTeam moved;
        TeamRowWriter writer(moving, key);
        for (const Table& table : tables()) {
            const std::vector<std::pair<db::Id, db::Id>> taken_now =
                take_rows(moving, writer, table, read.at(table.name), ids, moved);
            for (const auto& [local_id, team_id] : taken_now) {
                ids[table.name].emplace(local_id, team_id);
            }
            note_moved(moving, source, table.name, taken_now);
        }
        return moved;
    });
}

} // namespace team
