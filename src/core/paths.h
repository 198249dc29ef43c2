// Where the program keeps the user's data and finds its resource files. Nothing is cached:
// every call reads the environment again and recreates missing folders.
#pragma once

#include <filesystem>
#include <string_view>

namespace paths {

std::filesystem::path resource_dir();
std::filesystem::path resource_path(std::string_view relative);

std::filesystem::path user_data_dir();
std::filesystem::path db_path();
std::filesystem::path settings_path();
std::filesystem::path backup_dir();
std::filesystem::path log_path();
// The lock file that keeps a second program off the data folder.
std::filesystem::path lock_path();

} // namespace paths
