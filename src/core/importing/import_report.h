// What an import tells when it is done, in the window, on the command line and in app.log.
#pragma once

#include "core/db/import_store.h"

#include <filesystem>
#include <string>

namespace importing {

// "3 Kunden neu angelegt, 1 vorhandener ergänzt, 5 Verbindungen übernommen. Rückgängig: Backup
// „vor_import_2026-03-01_101500.db“ wiederherstellen."
std::string result_line(const db::ImportOutcome& outcome);

// The result line, then what was skipped and why, one line each.
std::string report_text(const db::ImportOutcome& outcome);

// Writes the import of `file` into app.log: the result line and each skipped item.
void log_outcome(const std::filesystem::path& file, const db::ImportOutcome& outcome);

} // namespace importing
