// Where the program keeps the user's data and finds its resource files. Nothing is cached:
// every call reads the environment again and recreates missing folders.
#pragma once

#include <filesystem>
#include <string_view>

namespace paths {

std::filesystem::path resource_dir();
std::filesystem::path resource_path(std::string_view relative);

// Whether the program in this folder keeps its data beside itself (a program on a USB stick):
// the folder holds a file "portable" (also "portable.txt", as Explorer names a new text file),
// or "wartorium.ini" with the line "portable=1" ("true", "yes", "ja" or "on" too; the last such
// line counts, in any section).
bool is_portable(const std::filesystem::path& program_dir);

// The data folder: "Daten" beside the program when it is portable, else Korvanel/Wartorium in
// APPDATA, LOCALAPPDATA or the desktop's data folder.
std::filesystem::path user_data_dir();
std::filesystem::path db_path();
std::filesystem::path settings_path();
std::filesystem::path backup_dir();
std::filesystem::path log_path();
// The lock file that keeps a second program off the data folder.
std::filesystem::path lock_path();

} // namespace paths
