#include "core/db/backup.h"

#include "core/atomic_file.h"
#include "core/db/database.h"
#include "core/db/sqlite_codes.h"
#include "core/paths.h"
#include "core/text_case.h"
#include "platform/platform.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace db {

namespace {

constexpr std::string_view BACKUP_PREFIX = "wartorium_";
constexpr std::string_view BACKUP_SUFFIX = ".db";

// Replaces the whole content of `destination` by that of `source` in one step.
void copy_all(SQLite::Database& source, SQLite::Database& destination) {
    SQLite::Backup copy(destination, source);
    const int result = copy.executeStep();
    if (result != SQLITE_DONE) {
        throw SQLite::Exception(sqlite3_errstr(result), result);
    }
}

// The live database as one passed check saw it: the data store's change count and the file.
struct LiveState {
    std::uint64_t changes = 0;
    std::filesystem::path file;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const LiveState&) const = default;
};

LiveState live_state() {
    const std::filesystem::path file = paths::db_path();
    // A file that cannot be read gives -1 and the earliest time, which no passed check saw.
    std::error_code unreadable;
    return {change_count(), file, std::filesystem::file_size(file, unreadable),
            std::filesystem::last_write_time(file, unreadable)};
}

// What the last passed check of the live database saw, so that the daily backup right after
// the check at start-up does not read the whole file again.
std::optional<LiveState>& last_passed_check() {
    static std::optional<LiveState> passed;
    return passed;
}

// The rows of a check pragma joined by line breaks: "ok" when nothing was found.
std::string check_result(SQLite::Database& database, const char* pragma) {
    SQLite::Statement check(database, pragma);
    std::string result;
    while (check.executeStep()) {
        if (!result.empty()) {
            result += '\n';
        }
        result += check.getColumn(0).getString();
    }
    return result;
}

// Writes the whole of `source` into a new file under a temporary name, renamed over `target`
// when complete. The new file keeps a rollback journal whatever the source's journal mode.
void write_copy(SQLite::Database& source, const std::filesystem::path& target) {
    atomic_file::replace(target, [&source](const std::filesystem::path& temporary) {
        SQLite::Database copy =
            open_database(temporary, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        copy_all(source, copy);
        copy.exec("PRAGMA journal_mode = DELETE");
    });
}

std::string lower_name(const std::filesystem::path& file) {
    return text_case::to_lower(platform::path_to_utf8(file.filename()));
}

bool is_backup_name(const std::string& name) {
    return name.size() >= BACKUP_PREFIX.size() + BACKUP_SUFFIX.size() &&
           name.starts_with(BACKUP_PREFIX) && name.ends_with(BACKUP_SUFFIX);
}

// The files of a copy that did not finish: its temporary file and that file's journal.
bool is_killed_copy_name(const std::string& name) {
    for (const std::string_view leftover :
         {std::string_view(".tmp"), std::string_view(".tmp-journal")}) {
        if (name.ends_with(leftover) &&
            is_backup_name(name.substr(0, name.size() - leftover.size()))) {
            return true;
        }
    }
    return false;
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::error_code not_a_file;
        if (entry.is_regular_file(not_a_file)) {
            files.push_back(entry.path());
        }
    }
    return files;
}

void remove_killed_copies(const std::filesystem::path& folder) {
    for (const std::filesystem::path& file : files_in(folder)) {
        if (is_killed_copy_name(lower_name(file))) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    }
}

// The backup files, newest (last by name) first.
std::vector<std::filesystem::path> backups_newest_first(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> backups;
    for (const std::filesystem::path& file : files_in(folder)) {
        if (is_backup_name(lower_name(file))) {
            backups.push_back(file);
        }
    }
    std::sort(backups.begin(), backups.end(), [](const auto& left, const auto& right) {
        return left.filename().u8string() > right.filename().u8string();
    });
    return backups;
}

// Whether the name has only digits from `at` on for `count` characters.
bool digits_at(const std::string& name, std::size_t at, std::size_t count) {
    return name.size() >= at + count &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at),
                       name.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// "wartorium_YYYY-MM-DD" at the start of a lower-case backup name.
bool starts_with_date(const std::string& name) {
    const std::size_t at = BACKUP_PREFIX.size();
    return digits_at(name, at, 4) && name[at + 4] == '-' && digits_at(name, at + 5, 2) &&
           name[at + 7] == '-' && digits_at(name, at + 8, 2);
}

// "wartorium_YYYY-MM-DD.db"
bool is_daily_name(const std::string& name) {
    return is_backup_name(name) &&
           name.size() == BACKUP_PREFIX.size() + 10 + BACKUP_SUFFIX.size() &&
           starts_with_date(name);
}

// "wartorium_YYYY-MM-DD_HHMMSS.db"
bool is_manual_name(const std::string& name) {
    const std::size_t time_at = BACKUP_PREFIX.size() + 11;
    return is_backup_name(name) && name.size() == time_at + 6 + BACKUP_SUFFIX.size() &&
           starts_with_date(name) && name[time_at - 1] == '_' && digits_at(name, time_at, 6);
}

// Deletes every backup file of one kind after the newest `keep` of that kind.
void prune(const std::filesystem::path& folder, int keep, bool (*of_kind)(const std::string&)) {
    std::vector<std::filesystem::path> files = backups_newest_first(folder);
    std::erase_if(files, [of_kind](const auto& file) { return !of_kind(lower_name(file)); });
    for (std::size_t index = static_cast<std::size_t>(std::max(keep, 0)); index < files.size();
         ++index) {
        std::error_code error;
        std::filesystem::remove(files[index], error); // a file gone already is no error
        if (error) {
            throw std::filesystem::filesystem_error("Altes Backup kann nicht gelöscht werden",
                                                    files[index], error);
        }
    }
}

std::filesystem::path backup_file(const std::filesystem::path& folder, const std::string& stamp) {
    return folder / platform::path_from_utf8(std::string(BACKUP_PREFIX) + stamp +
                                             std::string(BACKUP_SUFFIX));
}

// The local date and time as YYYY-MM-DD_HHMMSS.
std::string date_and_time_stamp() {
    const std::string now = now_text(); // YYYY-MM-DDTHH:MM:SS
    return now.substr(0, 10) + "_" + now.substr(11, 2) + now.substr(14, 2) + now.substr(17, 2);
}

void copy_live_to(const std::filesystem::path& target) {
    SQLite::Database live = open_database(paths::db_path(), SQLite::OPEN_READONLY);
    write_copy(live, target);
}

std::filesystem::path daily_backup_file(const std::filesystem::path& folder) {
    return backup_file(folder, now_text().substr(0, 10));
}

// Today's daily backup in `folder` written by `write`, unless it is there already, then the
// pruning of the daily backups.
std::optional<std::filesystem::path> daily_backup(const std::filesystem::path& folder, int keep,
                                                  const WriteCopy& write) {
    const std::filesystem::path target = daily_backup_file(folder);
    if (std::filesystem::exists(target)) {
        return std::nullopt;
    }
    remove_killed_copies(folder);
    write(target);
    prune(folder, keep, is_daily_name);
    return target;
}

std::set<std::string> columns_of(SQLite::Database& database, const std::string& table) {
    SQLite::Statement query(database, "SELECT name FROM pragma_table_info(?)");
    query.bind(1, table);
    std::set<std::string> columns;
    while (query.executeStep()) {
        columns.insert(query.getColumn(0).getString());
    }
    return columns;
}

[[noreturn]] void refuse_damaged(const std::string& found) {
    throw NotABackup("Die gewählte Datei ist beschädigt und wird nicht wiederhergestellt; die "
                     "Daten bleiben, wie sie sind.\n\nMeldung des Systems: " +
                     found);
}

// Refuses a file that is no backup of this program: `before`, the name in quotes, `after`.
[[noreturn]] void refuse_foreign(std::string_view before, const std::string& name,
                                 std::string_view after) {
    // Built by appending: GCC 12 warns wrongly (-Wrestrict) on chains of "+" here.
    std::string told = "Die gewählte Datei ist kein Backup dieses Programms: ";
    told += before;
    told += "„";
    told += name;
    told += "“";
    told += after;
    told += " Die Daten bleiben, wie sie sind.";
    throw NotABackup(told);
}

// Refuses a staged copy that lacks a real table or a column of the original schema; the
// columns added later are added after the restore.
void check_tables(SQLite::Database& chosen) {
    SQLite::Database schema(":memory:", SQLite::OPEN_READWRITE);
    create_tables(schema);
    SQLite::Statement tables(schema, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                     "name NOT LIKE 'sqlite_%' ORDER BY rowid");
    while (tables.executeStep()) {
        const std::string table = tables.getColumn(0).getString();
        SQLite::Statement kind(chosen, "SELECT type FROM sqlite_master WHERE name = ?");
        kind.bind(1, table);
        const bool is_table = kind.executeStep() && kind.getColumn(0).getString() == "table";
        const std::set<std::string> present =
            is_table ? columns_of(chosen, table) : std::set<std::string>();
        for (const std::string& column : columns_of(schema, table)) {
            if (!present.contains(column)) {
                if (is_table) {
                    std::string in_table = "In der Tabelle „";
                    in_table += table;
                    in_table += "“ fehlt die Spalte ";
                    refuse_foreign(in_table, column, ".");
                }
                refuse_foreign("Die Tabelle ", table, " fehlt.");
            }
        }
    }
}

// The SQL of a schema object in one form: a single space between words, none beside
// brackets and commas, letters outside quotes in lower case.
std::string normalized_sql(std::string_view sql) {
    const auto is_punctuation = [](char c) { return c == '(' || c == ')' || c == ','; };
    std::string out;
    bool space = false;
    for (std::size_t at = 0; at < sql.size(); ++at) {
        const char c = sql[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = true;
            continue;
        }
        if (space && !out.empty() && !is_punctuation(out.back()) && !is_punctuation(c)) {
            out += ' ';
        }
        space = false;
        const char closing = c == '[' ? ']' : c;
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // Quoted text as it stands; a doubled quote stays inside.
            const std::size_t end = sql.find(closing, at + 1);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(at, stop - at));
            at = stop - 1;
        } else {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return out;
}

// A schema object as sqlite_master holds it; names compared without regard to case.
struct SchemaObject {
    std::string type;
    std::string name;
    std::string table;
    std::string sql;
    bool is_like(const SchemaObject& other) const {
        return type == other.type &&
               text_case::to_lower(table) == text_case::to_lower(other.table) && sql == other.sql;
    }
};

// The schema objects of a database by lower-cased name. SQLite's statistics tables are left
// out: they only steer the query planner.
std::map<std::string, SchemaObject> schema_objects(SQLite::Database& database) {
    SQLite::Statement query(database,
                            "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT "
                            "IN ('sqlite_stat1', 'sqlite_stat4')");
    std::map<std::string, SchemaObject> objects;
    while (query.executeStep()) {
        const std::string name = query.getColumn(1).getString();
        objects[text_case::to_lower(name)] = {query.getColumn(0).getString(), name,
                                              query.getColumn(2).getString(),
                                              normalized_sql(query.getColumn(3).getString())};
    }
    return objects;
}

// Refuses a staged copy with any schema object other than this program's own, as the version
// it comes from made it: no trigger, no view, no table, column, constraint or index of its own.
// Indexes of later versions may be missing; the next start adds them.
void check_schema_objects(SQLite::Database& chosen) {
    SQLite::Database own(":memory:", SQLite::OPEN_READWRITE);
    create_schema_like(own, chosen);
    const std::map<std::string, SchemaObject> expected = schema_objects(own);
    for (const auto& [key, object] : schema_objects(chosen)) {
        const auto match = expected.find(key);
        if (match != expected.end() && match->second.is_like(object)) {
            continue;
        }
        if (match != expected.end() && match->second.type == object.type) {
            refuse_foreign(object.type == "table" ? "Die Tabelle " : "Der Index ", object.name,
                           " ist anders angelegt als in diesem Programm.");
        }
        refuse_foreign(object.type == "trigger" ? "Sie enthält den Trigger "
                       : object.type == "view"  ? "Sie enthält die Ansicht "
                       : object.type == "index" ? "Sie enthält den fremden Index "
                                                : "Sie enthält die fremde Tabelle ",
                       object.name, ".");
    }
}

// Refuses a staged copy that is damaged or is no database of this program. Its schema is
// checked first, so that the integrity check evaluates nothing but the program's own schema.
void check_chosen_backup(SQLite::Database& chosen) {
    try {
        check_tables(chosen);
        check_schema_objects(chosen);
        const std::string integrity = check_result(chosen, "PRAGMA integrity_check");
        if (integrity != "ok") {
            refuse_damaged(integrity);
        }
    } catch (const SQLite::Exception& error) {
        if (primary_code(error) != SQLITE_CORRUPT) {
            throw;
        }
        refuse_damaged(error.what());
    }
}

// The chosen file read completely into memory and checked, before anything is written: a file
// that is no backup then changes nothing, and the safety copy itself can be restored.
SQLite::Database staged_backup(const std::filesystem::path& path) {
    SQLite::Database staged(":memory:", SQLite::OPEN_READWRITE);
    try {
        SQLite::Database chosen = open_database(path, SQLite::OPEN_READONLY);
        // An in-memory copy needs the source's page size.
        staged.exec("PRAGMA page_size = " +
                    std::to_string(chosen.execAndGet("PRAGMA page_size").getInt()));
        copy_all(chosen, staged);
    } catch (const SQLite::Exception& error) {
        // A journal beside the file that would have to be rolled back: a copy that was
        // killed before it was complete.
        if (extended_code(error) != SQLITE_READONLY_ROLLBACK) {
            throw;
        }
        throw NotABackup("Die gewählte Datei ist ein Backup, dessen Kopie abgebrochen wurde, und "
                         "wird nicht wiederhergestellt; die Daten bleiben, wie sie sind.");
    }
    check_chosen_backup(staged);
    return staged;
}

} // namespace

DamagedDatabase::DamagedDatabase(const std::string& problems)
    : std::runtime_error("Die Datenbank ist beschädigt (SQLite quick_check: " + problems + ")"),
      problems_(problems) {}

void check_live_database() {
    last_passed_check().reset();
    try {
        const LiveState checked = live_state();
        SQLite::Database live = open_database(paths::db_path(), SQLite::OPEN_READONLY);
        const std::string result = check_result(live, "PRAGMA quick_check");
        if (result != "ok") {
            throw DamagedDatabase(result);
        }
        last_passed_check() = checked;
    } catch (const SQLite::Exception& error) {
        // A damage that stops the check counts the same.
        if (primary_code(error) != SQLITE_CORRUPT) {
            throw;
        }
        throw DamagedDatabase(error.what());
    }
}

bool daily_backup_exists(const std::filesystem::path& folder) {
    return std::filesystem::exists(daily_backup_file(folder));
}

std::optional<std::filesystem::path> backup(const std::filesystem::path& folder, int keep) {
    return daily_backup(folder, keep, [](const std::filesystem::path& target) {
        if (last_passed_check() != live_state()) {
            check_live_database();
        }
        copy_live_to(target);
    });
}

std::optional<std::filesystem::path>
backup_written_by(const WriteCopy& write, const std::filesystem::path& folder, int keep) {
    return daily_backup(folder, keep, write);
}

std::filesystem::path backup_now(const std::filesystem::path& folder) {
    return backup_now_written_by(copy_live_to, folder);
}

std::filesystem::path backup_now_written_by(const WriteCopy& write,
                                            const std::filesystem::path& folder) {
    const std::filesystem::path target = backup_file(folder, date_and_time_stamp());
    remove_killed_copies(folder);
    write(target);
    prune(folder, MANUAL_BACKUP_KEEP, is_manual_name);
    return target;
}

std::filesystem::path backup_before_import(const std::filesystem::path& folder) {
    return backup_before_import_written_by(copy_live_to, folder);
}

std::filesystem::path backup_before_import_written_by(const WriteCopy& write,
                                                      const std::filesystem::path& folder) {
    // A second import within the same second keeps the first one's copy: "…_2.db".
    const std::string stem = "vor_import_" + date_and_time_stamp();
    std::filesystem::path target = folder / platform::path_from_utf8(stem + ".db");
    for (int number = 2; std::filesystem::exists(target); ++number) {
        target = folder / platform::path_from_utf8(stem + "_" + std::to_string(number) + ".db");
    }
    write(target);
    return target;
}

std::optional<std::filesystem::path> newest_backup(const std::filesystem::path& folder) {
    const std::vector<std::filesystem::path> backups = backups_newest_first(folder);
    if (backups.empty()) {
        return std::nullopt;
    }
    return backups.front();
}

BackupContents examine_backup(const std::filesystem::path& path) {
    SQLite::Database staged = staged_backup(path);
    return {staged.execAndGet("SELECT COUNT(*) FROM customers").getInt64(),
            staged.execAndGet("SELECT COUNT(*) FROM sessions").getInt64()};
}

std::filesystem::path safety_copy_path() {
    return paths::db_path().parent_path() / "wartorium.db.before-restore";
}

void restore(const std::filesystem::path& path) {
    SQLite::Database staged = staged_backup(path);
    const std::filesystem::path live = paths::db_path();
    atomic_file::replace(safety_copy_path(), [&live](const std::filesystem::path& temporary) {
        std::filesystem::copy_file(live, temporary);
        std::filesystem::last_write_time(temporary, std::filesystem::last_write_time(live));
    });
    // Counted before the copy, so that a copy that fails halfway is taken as a change as well.
    note_change();
    try {
        SQLite::Database destination =
            open_database(live, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        copy_all(staged, destination);
        // The copy brings the chosen file's journal mode along; the live database keeps its
        // rollback journal.
        destination.exec("PRAGMA journal_mode = DELETE");
        upgrade_schema(destination);
    } catch (const SQLite::Exception& error) {
        // A live file that is no database cannot take the copy; it holds nothing to keep
        // beyond the safety copy.
        if (primary_code(error) != SQLITE_NOTADB) {
            throw;
        }
        write_copy(staged, live);
        SQLite::Database written = open_database(live, SQLite::OPEN_READWRITE);
        upgrade_schema(written);
    }
}

} // namespace db
