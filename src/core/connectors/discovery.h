// The known program locations and the search over them, apart from the bases of this run.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace connectors {

// A kind served by an installed program, whose path can be set on the settings page.
struct KnownExe {
    std::string_view kind;
    // Relative program paths, in the order they are tried; Windows separators.
    std::vector<std::string_view> relative_paths;
    // The scheme of the link handed to the shell when no program is found; empty when the kind
    // has none.
    std::string_view link_scheme;
};

// In the row order of the settings page.
extern const std::array<KnownExe, 5> KNOWN_EXES;

// The entry of the kind; nothing for a kind without a program path of its own.
const KnownExe* known_exe(std::string_view kind);

// The program-files bases as the environment gives them now: ProgramFiles,
// ProgramFiles(x86), LOCALAPPDATA, with the Windows defaults of the first two; empty ones stay
// in the list and are skipped by the search.
std::vector<std::string> read_program_bases();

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
