#include "core/connectors/discovery.h"

#include "core/connectors/connectors.h"
#include "core/settings.h"
#include "platform/platform.h"

namespace connectors {

const std::array<KnownExe, 5> KNOWN_EXES{{
    {"anydesk", {"AnyDesk\\AnyDesk.exe", "AnyDesk-ad_msi\\AnyDesk.exe"}},
    {"teamviewer", {"TeamViewer\\TeamViewer.exe"}},
    {"rustdesk", {"RustDesk\\rustdesk.exe"}},
    {"hoptodesk", {"HopToDesk\\hoptodesk.exe", "Programs\\HopToDesk\\hoptodesk.exe"}},
    {"vnc",
     {"RealVNC\\VNC Viewer\\vncviewer.exe", "TigerVNC\\vncviewer.exe", "TightVNC\\tvnviewer.exe",
      "uvnc bvba\\UltraVNC\\vncviewer.exe"}},
}};

namespace {

bool something_at(const std::filesystem::path& candidate) {
    std::error_code error;
    return std::filesystem::exists(candidate, error);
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

} // namespace

std::vector<std::string> read_program_bases() {
    return {
        platform::env("ProgramFiles").value_or("C:\\Program Files"),
        platform::env("ProgramFiles(x86)").value_or("C:\\Program Files (x86)"),
        platform::env("LOCALAPPDATA").value_or(""),
    };
}

std::optional<std::string> find_exe_among(const std::string& kind,
                                          const std::vector<std::string>& bases) {
    const auto custom = settings::store().get_paths();
    if (auto it = custom.find(kind); it != custom.end() && !it->second.empty() &&
                                     something_at(platform::path_from_utf8(it->second))) {
        return it->second;
    }
    for (const auto& known : KNOWN_EXES) {
        if (known.kind != kind) {
            continue;
        }
        for (const auto& base : bases) {
            if (base.empty()) {
                continue;
            }
            for (const auto relative : known.relative_paths) {
                if (auto candidate = joined(base, relative); something_at(candidate)) {
                    return platform::path_to_utf8(candidate);
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> find_exe(const std::string& kind) {
    // Read once, at the first search of the run.
    static const std::vector<std::string> bases = read_program_bases();
    return find_exe_among(kind, bases);
}

} // namespace connectors
