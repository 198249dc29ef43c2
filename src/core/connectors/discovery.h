// The known program locations and the search over them, apart from the bases of this run.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace connectors {

struct KnownExe {
    std::string_view kind;
    std::vector<std::string_view> relative_paths;
};

// Relative program paths by kind, each list in the order it is tried; Windows separators.
extern const std::array<KnownExe, 5> KNOWN_EXES;

// The program-files bases as the environment gives them now: ProgramFiles,
// ProgramFiles(x86), LOCALAPPDATA, with the Windows defaults of the first two; empty ones stay
// in the list and are skipped by the search.
std::vector<std::string> read_program_bases();

// find_exe over the given bases.
std::optional<std::string> find_exe_among(const std::string& kind,
                                          const std::vector<std::string>& bases);

} // namespace connectors
