// The import without a window, for a script or a move of many PCs: `wartorium --import FILE`.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

namespace importing {

// The option that asks for it.
inline constexpr std::string_view IMPORT_OPTION = "--import";
// The option naming a file whose first line is the master password of a protected file.
inline constexpr std::string_view PASSWORD_FILE_OPTION = "--password-file";

// Imports the file as the window does with the proposed mapping, existing customers completed,
// and writes the outcome to `out` and app.log: 0. A file in the customer CSV's own layout goes
// the way of db::import_csv, as in the window. The German message and 1 when it fails, or when
// a running program holds the data folder. Another connection manager's file (peer_file.h) is
// read with its folders as customers, its loose connections under a customer named after the
// file, and its passwords, opened with `password_file`'s master password where the file has one.
int run_command(const std::filesystem::path& file, std::ostream& out,
                const std::optional<std::filesystem::path>& password_file = std::nullopt);

} // namespace importing
