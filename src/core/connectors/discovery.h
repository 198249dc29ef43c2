// The search for the program of a kind: its stored path, then its known locations under the
// bases (connection_kinds.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace connectors {

// The bases as the environment gives them now. Windows: the program-files bases ProgramFiles,
// ProgramFiles(x86), LOCALAPPDATA, with the Windows defaults of the first two. POSIX: the
// folders of PATH, then /usr/local/bin, /usr/bin and the folders where Flatpak exports the
// programs of the system and of the user. Empty ones stay in the list and are skipped by the
// search.
std::vector<std::string> read_program_bases();

// POSIX: the folders searched after those of PATH.
std::vector<std::string> usual_program_folders();

// find_exe over the given bases.
std::optional<std::string> find_exe_among(const std::string& kind,
                                          const std::vector<std::string>& bases);

// find_exe with the typed path in place of the stored one.
std::optional<std::string> find_exe_with(const std::string& kind, std::string_view typed);

// The stored path of the kind, cleaned; empty when there is none. find_exe tries it first.
std::string stored_program_path(const std::string& kind);

// The known locations of the kind's program under this run's bases, in the order find_exe
// tries them after the stored path.
std::vector<std::string> known_locations(const std::string& kind);

} // namespace connectors
