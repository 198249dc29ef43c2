#include "core/connectors/discovery.h"

#include "core/connectors/connectors.h"
#include "core/connectors/program_path.h"
#include "core/settings.h"
#include "platform/platform.h"

#include <algorithm>

namespace connectors {

const std::array<KnownExe, 5> KNOWN_EXES{{
    {"anydesk", {"AnyDesk\\AnyDesk.exe", "AnyDesk-ad_msi\\AnyDesk.exe"}, "anydesk:"},
    {"teamviewer", {"TeamViewer\\TeamViewer.exe"}, "teamviewer10:"},
    {"rustdesk", {"RustDesk\\rustdesk.exe"}, ""},
    {"hoptodesk", {"HopToDesk\\hoptodesk.exe", "Programs\\HopToDesk\\hoptodesk.exe"}, ""},
    {"vnc",
     {"RealVNC\\VNC Viewer\\vncviewer.exe", "TigerVNC\\vncviewer.exe", "TightVNC\\tvnviewer.exe",
      "uvnc bvba\\UltraVNC\\vncviewer.exe"},
     "vnc:"},
}};

namespace {

bool something_at(const std::string& candidate) {
    std::error_code error;
    return std::filesystem::exists(platform::path_from_utf8(candidate), error);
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
    const KnownExe* known = known_exe(kind);
    if (known == nullptr) {
        return locations;
    }
    for (const auto& base : bases) {
        if (base.empty()) {
            continue;
        }
        for (const auto relative : known->relative_paths) {
            locations.push_back(platform::path_to_utf8(joined(base, relative)));
        }
    }
    return locations;
}

std::optional<std::string> first_existing(const std::string& custom, const std::string& kind,
                                          const std::vector<std::string>& bases) {
    if (!custom.empty() && something_at(custom)) {
        return custom;
    }
    for (auto& candidate : locations_under(bases, kind)) {
        if (something_at(candidate)) {
            return std::move(candidate);
        }
    }
    return std::nullopt;
}

// Read once, at the first search of the run.
const std::vector<std::string>& run_bases() {
    static const std::vector<std::string> bases = read_program_bases();
    return bases;
}

} // namespace

const KnownExe* known_exe(std::string_view kind) {
    const auto* it = std::find_if(KNOWN_EXES.begin(), KNOWN_EXES.end(),
                                  [kind](const KnownExe& known) { return known.kind == kind; });
    return it == KNOWN_EXES.end() ? nullptr : it;
}

std::vector<std::string> read_program_bases() {
    return {
        platform::env("ProgramFiles").value_or("C:\\Program Files"),
        platform::env("ProgramFiles(x86)").value_or("C:\\Program Files (x86)"),
        platform::env("LOCALAPPDATA").value_or(""),
    };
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
