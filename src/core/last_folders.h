// The folder that the file dialogs last used, per kind of file, kept in the settings.
#pragma once

#include "core/settings.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace last_folders {

// The kinds whose folder is remembered on its own.
inline constexpr std::string_view CUSTOMERS = "customers"; // customer CSV import and export
inline constexpr std::string_view REPORTS = "reports";     // reports as CSV and PDF, invoices
inline constexpr std::string_view LEGACY = "legacy";       // the predecessor's database

// The folder last used for the kind, when it is still there.
std::optional<std::filesystem::path> get(settings::Store& store, std::string_view kind);

// Remembers the folder for the kind, the other kinds staying; the settings file is replaced by
// a complete new one. Throws when it cannot be written.
void remember(settings::Store& store, std::string_view kind, const std::filesystem::path& folder);

} // namespace last_folders
