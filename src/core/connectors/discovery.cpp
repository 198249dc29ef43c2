#include "core/connectors/discovery.h"

#include "core/connectors/connection_kinds.h"
#include "core/connectors/connectors.h"
#include "core/connectors/program_path.h"
#include "core/settings.h"
#include "platform/platform.h"

#include <algorithm>
#include <utility>

namespace connectors {

namespace {

bool is_windows() {
    return platform::running_system() == platform::System::windows;
}

bool something_at(const std::string& candidate) {
    std::error_code error;
    return std::filesystem::exists(platform::path_from_utf8(candidate), error);
}

// A known location counts on Windows when something is there; on POSIX, where a program's name
// may also be a folder's (/opt/anydesk), when a program is there.
bool program_at(const std::string& candidate) {
    return is_windows() ? something_at(candidate)
                        : platform::is_program(platform::path_from_utf8(candidate));
}

// The folders of PATH in their order, each once.
std::vector<std::string> path_folders() {
    std::vector<std::string> folders;
    const std::string path = platform::env("PATH").value_or("");
    size_t begin = 0;
    while (begin <= path.size()) {
        const size_t end = std::min(path.find(':', begin), path.size());
        folders.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return folders;
}

// The base joined with a relative path whose parts are separated by backslashes.
std::filesystem::path joined(const std::string& base, std::string_view relative) {
    auto result = platform::path_from_utf8(base);
    size_t begin = 0;
    for (;;) {
        const size_t end = relative.find('\\', begin);
        result /= platform::path_from_utf8(relative.substr(begin, end - begin));
        if (end == std::string_view::npos) {
            return result;
        }
        begin = end + 1;
    }
}

// The known locations of the kind's program: the outer loop over the bases, so that the first
// base wins over the order of the relative paths.
std::vector<std::string> locations_under(const std::vector<std::string>& bases,
                                         const std::string& kind) {
    std::vector<std::string> locations;
    const InstalledProgram* program = installed_program(kind);
    if (program == nullptr) {
        return locations;
    }
    for (const auto& base : bases) {
        if (base.empty()) {
            continue;
        }
        for (const auto relative : program->relative_paths) {
            locations.push_back(platform::path_to_utf8(joined(base, relative)));
        }
    }
    for (const auto fixed : program->fixed_paths) {
        locations.emplace_back(fixed);
    }
    return locations;
}

std::optional<std::string> first_existing(const std::string& custom, const std::string& kind,
                                          const std::vector<std::string>& bases) {
    if (!custom.empty() && something_at(custom)) {
        return custom;
    }
    for (auto& candidate : locations_under(bases, kind)) {
        if (program_at(candidate)) {
            return std::move(candidate);
        }
    }
    return std::nullopt;
}

// Windows: read once, at the first search of the run. POSIX: at every search, so that a
// program put on PATH is found at once.
std::vector<std::string> run_bases() {
    if (!is_windows()) {
        return read_program_bases();
    }
    static const std::vector<std::string> bases = read_program_bases();
    return bases;
}

} // namespace

std::vector<std::string> read_program_bases() {
    if (!is_windows()) {
        std::vector<std::string> bases = path_folders();
        for (auto& usual : usual_program_folders()) {
            bases.push_back(std::move(usual));
        }
        return bases;
    }
    return {
        platform::env("ProgramFiles").value_or("C:\\Program Files"),
        platform::env("ProgramFiles(x86)").value_or("C:\\Program Files (x86)"),
        platform::env("LOCALAPPDATA").value_or(""),
    };
}

std::vector<std::string> usual_program_folders() {
    return {"/usr/local/bin", "/usr/bin", "/var/lib/flatpak/exports/bin",
            platform::path_to_utf8(platform::default_data_home() / "flatpak" / "exports" / "bin")};
}

std::optional<std::string> find_exe_among(const std::string& kind,
                                          const std::vector<std::string>& bases) {
    return first_existing(stored_program_path(kind), kind, bases);
}

std::optional<std::string> find_exe(const std::string& kind) {
    return find_exe_among(kind, run_bases());
}

std::optional<std::string> find_exe_with(const std::string& kind, std::string_view typed) {
    return first_existing(clean_program_path(typed), kind, run_bases());
}

std::string stored_program_path(const std::string& kind) {
    const auto custom = settings::store().get_paths();
    const auto it = custom.find(kind);
    return it == custom.end() ? std::string() : clean_program_path(it->second);
}

std::vector<std::string> known_locations(const std::string& kind) {
    return locations_under(run_bases(), kind);
}

} // namespace connectors
