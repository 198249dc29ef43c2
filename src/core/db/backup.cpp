#include "core/db/backup.h"

#include "core/db/database.h"
#include "core/paths.h"
#include "core/text_case.h"
#include "platform/platform.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <sqlite3.h>
#include <string>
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

// Copies the live database into a backup file; a failed copy removes a file it created, so
// that no broken backup stays behind.
void write_backup(const std::filesystem::path& target) {
    const bool existed = std::filesystem::exists(target);
    try {
        SQLite::Database live = open_database(paths::db_path(), SQLite::OPEN_READONLY);
        SQLite::Database copy = open_database(target, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        copy_all(live, copy);
    } catch (...) {
        if (!existed) {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
        }
        throw;
    }
}

bool is_backup_name(const std::filesystem::path& file) {
    const std::string name = text_case::to_lower(platform::path_to_utf8(file.filename()));
    return name.size() >= BACKUP_PREFIX.size() + BACKUP_SUFFIX.size() &&
           name.starts_with(BACKUP_PREFIX) && name.ends_with(BACKUP_SUFFIX);
}

// Deletes every backup file after the newest `keep`, newest meaning last by name.
void prune(const std::filesystem::path& folder, int keep) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::error_code not_a_file;
        if (entry.is_regular_file(not_a_file) && is_backup_name(entry.path())) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& left, const auto& right) {
        return left.filename().u8string() > right.filename().u8string();
    });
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

std::filesystem::path backup_file(const std::string& stamp) {
    return paths::backup_dir() / platform::path_from_utf8(std::string(BACKUP_PREFIX) + stamp +
                                                          std::string(BACKUP_SUFFIX));
}

} // namespace

std::optional<std::filesystem::path> backup(int keep) {
    const std::filesystem::path target = backup_file(_now().substr(0, 10));
    if (std::filesystem::exists(target)) {
        return std::nullopt;
    }
    write_backup(target);
    prune(target.parent_path(), keep);
    return target;
}

std::filesystem::path backup_now() {
    const std::string now = _now(); // YYYY-MM-DDTHH:MM:SS
    const std::filesystem::path target = backup_file(now.substr(0, 10) + "_" + now.substr(11, 2) +
                                                     now.substr(14, 2) + now.substr(17, 2));
    write_backup(target);
    return target;
}

void restore(const std::filesystem::path& path) {
    // The chosen file is read completely before anything is written: a file that is no
    // database then changes nothing, and the safety copy itself can be restored.
    SQLite::Database staged(":memory:", SQLite::OPEN_READWRITE);
    {
        SQLite::Database chosen = open_database(path, SQLite::OPEN_READONLY);
        // An in-memory copy needs the source's page size.
        staged.exec("PRAGMA page_size = " +
                    std::to_string(chosen.execAndGet("PRAGMA page_size").getInt()));
        copy_all(chosen, staged);
    }
    const std::filesystem::path live = paths::db_path();
    const std::filesystem::path safety = live.parent_path() / "wartorium.db.before-restore";
    std::filesystem::copy_file(live, safety, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(safety, std::filesystem::last_write_time(live));
    SQLite::Database destination =
        open_database(live, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    copy_all(staged, destination);
}

} // namespace db
