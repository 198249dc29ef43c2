// The import without a window, for a script or a move of many PCs: `wartorium --import FILE`.
#pragma once

#include <filesystem>
#include <ostream>

namespace importing {

// The option that asks for it.
inline constexpr std::string_view IMPORT_OPTION = "--import";

// Imports the file as the window does with the proposed mapping, existing customers completed,
// and writes the outcome to `out` and app.log: 0. A file in the customer CSV's own layout goes
// the way of db::import_csv, as in the window. The German message and 1 when it fails, or when
// a running program holds the data folder.
int run_command(const std::filesystem::path& file, std::ostream& out);

} // namespace importing
