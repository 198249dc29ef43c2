// Where the predecessor program's database "fernliste.db" may lie on this computer.
#pragma once

#include <filesystem>
#include <vector>

namespace legacy_search {

// The existing candidates, in this order: "fernliste.db" in the program's folder; then, for
// the home folder's "Desktop" and each "OneDrive*/Desktop" of the home folder, the matches
// of "*/fernliste.db" and then of "*/dist/fernliste.db". Names are matched without regard to
// letter case; matches of one pattern come in the order of the directory listing.
std::vector<std::filesystem::path> find_legacy_dbs(const std::filesystem::path& program_dir,
                                                   const std::filesystem::path& home);

// The candidates for the running program and the user's home folder.
std::vector<std::filesystem::path> find_legacy_dbs();

} // namespace legacy_search
