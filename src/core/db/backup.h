// Backups of the live database in the "Backups" folder, and the restore of one. Every copy is
// made with SQLite's online backup under a temporary name and renamed when complete, so each
// file named "wartorium_*.db" is a complete database.
#pragma once

#include "core/paths.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace db {

inline constexpr int BACKUP_KEEP = 14;

// The live database failed its check; `problems` is what SQLite found.
class DamagedDatabase : public std::runtime_error {
public:
    explicit DamagedDatabase(const std::string& problems);
    const std::string& problems() const { return problems_; }

private:
    std::string problems_;
};

// A chosen file that is no backup of this program; nothing was changed.
class NotABackup : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SQLite's quick check of the live database; DamagedDatabase when it finds a damage.
void check_live_database();

// The daily backups "wartorium_YYYY-MM-DD.db" and the manual ones
// "wartorium_YYYY-MM-DD_HHMMSS.db" are kept by counts of their own, so that backups on demand
// never push out a day's backup; any other file in the folder is left alone.
inline constexpr int MANUAL_BACKUP_KEEP = 14;

// Whether today's daily backup has been made in `folder`.
bool daily_backup_exists(const std::filesystem::path& folder = paths::backup_dir());

// Today's daily backup "wartorium_YYYY-MM-DD.db" in `folder`, then pruning to the newest `keep`
// daily backups there. Nothing happens when today's file exists already. A live database that
// fails SQLite's quick check is not copied and nothing is pruned: DamagedDatabase; the check is
// left out when the last one passed over the same data and the same file. Copies left by a
// backup that was killed are removed first. Returns the new file.
std::optional<std::filesystem::path>
backup(const std::filesystem::path& folder = paths::backup_dir(), int keep = BACKUP_KEEP);

// Writes a copy of the data into the file it is handed, replacing it only when complete: a
// team's snapshot, made in place of the copy of the live database.
using WriteCopy = std::function<void(const std::filesystem::path& target)>;

// The same daily backup of data other than the live database, written by `write`: same name,
// same pruning, no check of the live database.
std::optional<std::filesystem::path>
backup_written_by(const WriteCopy& write, const std::filesystem::path& folder = paths::backup_dir(),
                  int keep = BACKUP_KEEP);

// A backup on demand, "wartorium_YYYY-MM-DD_HHMMSS.db" in `folder`, then pruning to the newest
// MANUAL_BACKUP_KEEP of them; returns the file.
std::filesystem::path backup_now(const std::filesystem::path& folder = paths::backup_dir());
// The same backup on demand, written by `write`.
std::filesystem::path backup_now_written_by(const WriteCopy& write,
                                            const std::filesystem::path& folder);

// A copy made before an import, "vor_import_YYYY-MM-DD_HHMMSS.db" in `folder` ("…_2.db" and
// on when that name is taken); no pruning touches it. Returns the file.
std::filesystem::path
backup_before_import(const std::filesystem::path& folder = paths::backup_dir());

// The same copy before an import, written by `write`.
std::filesystem::path backup_before_import_written_by(const WriteCopy& write,
                                                      const std::filesystem::path& folder);

// The newest backup file in `folder` by name, or nothing when the folder holds none.
std::optional<std::filesystem::path>
newest_backup(const std::filesystem::path& folder = paths::backup_dir());

// What a backup file holds.
struct BackupContents {
    std::int64_t customers = 0;
    std::int64_t sessions = 0;
};

// Reads and checks the file as restore does, changing nothing; fails as restore would.
BackupContents examine_backup(const std::filesystem::path& path);

// The safety copy that every restore makes of the data before it.
std::filesystem::path safety_copy_path();

// Replaces the whole live database with the database in `path`, after copying the live file
// to "wartorium.db.before-restore" beside it (time stamps kept). The chosen file must pass
// SQLite's integrity check and hold the three tables with their columns; otherwise NotABackup
// and nothing changes. The live database keeps its rollback journal; a live file that is no
// database at all is replaced whole.
void restore(const std::filesystem::path& path);

} // namespace db
