#include "core/connectors/connection_kinds.h"

#include "core/connectors/launchers.h"

#include <algorithm>

namespace connectors {

namespace {

const ConnectionKind KINDS[] = {
    {"anydesk", "AnyDesk", "z. B. 123 456 789", _anydesk,
     InstalledProgram{{"AnyDesk\\AnyDesk.exe", "AnyDesk-ad_msi\\AnyDesk.exe"}, "anydesk:"}},
    {"teamviewer", "TeamViewer", "z. B. 1 234 567 890", _teamviewer,
     InstalledProgram{{"TeamViewer\\TeamViewer.exe"}, "teamviewer10:"}},
    {"rustdesk", "RustDesk", "z. B. 123456789", _rustdesk,
     InstalledProgram{{"RustDesk\\rustdesk.exe"}, ""}},
    {"hoptodesk", "HopToDesk", "z. B. 123456789", _hoptodesk,
     InstalledProgram{{"HopToDesk\\hoptodesk.exe", "Programs\\HopToDesk\\hoptodesk.exe"}, ""}},
    {"rdp", "RDP", "Host oder IP[:Port]", _rdp, std::nullopt},
    {"ssh", "SSH", "host[:port]", _ssh, std::nullopt},
    {"vnc", "VNC", "host[:port]", _vnc,
     InstalledProgram{{"RealVNC\\VNC Viewer\\vncviewer.exe", "TigerVNC\\vncviewer.exe",
                       "TightVNC\\tvnviewer.exe", "uvnc bvba\\UltraVNC\\vncviewer.exe"},
                      "vnc:"}},
    {"web", "Web-UI", "https://192.168.1.1", _web, std::nullopt},
};

} // namespace

const std::span<const ConnectionKind> CONNECTION_KINDS{KINDS};

const ConnectionKind* find_kind(std::string_view key) {
    const auto it = std::find_if(CONNECTION_KINDS.begin(), CONNECTION_KINDS.end(),
                                 [key](const ConnectionKind& kind) { return kind.key == key; });
    return it == CONNECTION_KINDS.end() ? nullptr : &*it;
}

const InstalledProgram* installed_program(std::string_view key) {
    const ConnectionKind* kind = find_kind(key);
    return kind != nullptr && kind->program ? &*kind->program : nullptr;
}

} // namespace connectors
