// Backups of the live database in the "Backups" folder, and the restore of one. Every copy is
// made with SQLite's online backup, so each backup file is a complete database.
#pragma once

#include <filesystem>
#include <optional>

namespace db {

inline constexpr int BACKUP_KEEP = 14;

// Today's daily backup "wartorium_YYYY-MM-DD.db", then pruning to the newest `keep` files
// "wartorium_*.db" by name. Nothing happens when today's file exists already; a copy that
// fails leaves no file behind. Returns the new file.
std::optional<std::filesystem::path> backup(int keep = BACKUP_KEEP);

// A backup on demand, "wartorium_YYYY-MM-DD_HHMMSS.db", without pruning; returns the file.
std::filesystem::path backup_now();

// Replaces the whole live database with the database in `path`, after copying the live file
// to "wartorium.db.before-restore" beside it (time stamps kept). A file that is no database
// changes nothing.
void restore(const std::filesystem::path& path);

} // namespace db
