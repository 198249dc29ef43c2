#include "core/connectors/connection_kinds.h"

#include "core/connectors/launchers.h"
#include "core/connectors/posix_launchers.h"
#include "platform/platform.h"

#include <algorithm>

namespace connectors {

namespace {

// On POSIX the relative paths are program names: the names of the distributions' packages,
// then the application ids that Flatpak exports.
const ConnectionKind KINDS[] = {
    {"anydesk",
     "AnyDesk",
     "z. B. 123 456 789",
     {_anydesk,
      InstalledProgram{{"AnyDesk\\AnyDesk.exe", "AnyDesk-ad_msi\\AnyDesk.exe"}, {}, "anydesk:"}},
     {_anydesk,
      InstalledProgram{{"anydesk", "com.anydesk.Anydesk"}, {"/opt/anydesk/anydesk"}, "anydesk:"}}},
    {"teamviewer",
     "TeamViewer",
     "z. B. 1 234 567 890",
     {_teamviewer, InstalledProgram{{"TeamViewer\\TeamViewer.exe"}, {}, "teamviewer10:"}},
     {_teamviewer, InstalledProgram{{"teamviewer", "com.teamviewer.TeamViewer"},
                                    {"/opt/teamviewer/tv_bin/script/teamviewer"},
                                    "teamviewer10:"}}},
    {"rustdesk",
     "RustDesk",
     "z. B. 123456789",
     {_rustdesk, InstalledProgram{{"RustDesk\\rustdesk.exe"}, {}, ""}},
     {_rustdesk,
      InstalledProgram{{"rustdesk", "com.rustdesk.RustDesk"}, {"/opt/rustdesk/rustdesk"}, ""}}},
    {"hoptodesk",
     "HopToDesk",
     "z. B. 123456789",
     {_hoptodesk,
      InstalledProgram{{"HopToDesk\\hoptodesk.exe", "Programs\\HopToDesk\\hoptodesk.exe"}, {}, ""}},
     {_hoptodesk, InstalledProgram{{"hoptodesk", "com.hoptodesk.HopToDesk"},
                                   {"/opt/hoptodesk/hoptodesk"},
                                   ""}}},
    {"rdp",
     "RDP",
     "Host oder IP[:Port]",
     {_rdp, std::nullopt},
     {_rdp_posix, InstalledProgram{{"xfreerdp3", "xfreerdp", "remmina", "com.freerdp.FreeRDP",
                                    "org.remmina.Remmina"},
                                   {},
                                   ""}}},
    {"ssh",
     "SSH",
     "host[:port]",
     {_ssh, std::nullopt},
     {_ssh_posix,
      InstalledProgram{{"x-terminal-emulator", "gnome-terminal", "konsole", "xterm"}, {}, ""}}},
    {"vnc",
     "VNC",
     "host[:port]",
     {_vnc, InstalledProgram{{"RealVNC\\VNC Viewer\\vncviewer.exe", "TigerVNC\\vncviewer.exe",
                              "TightVNC\\tvnviewer.exe", "uvnc bvba\\UltraVNC\\vncviewer.exe"},
                             {},
                             "vnc:"}},
     {_vnc_posix, InstalledProgram{{"vncviewer", "xtigervncviewer", "org.tigervnc.vncviewer"},
                                   {"/opt/TigerVNC/bin/vncviewer"},
                                   "vnc:"}}},
    {"web", "Web-UI", "https://192.168.1.1", {_web, std::nullopt}, {_web, std::nullopt}},
};

} // namespace

const std::span<const ConnectionKind> CONNECTION_KINDS{KINDS};

const KindOnSystem& on_this_system(const ConnectionKind& kind) {
    return platform::running_system() == platform::System::windows ? kind.windows : kind.posix;
}

const ConnectionKind* find_kind(std::string_view key) {
    const auto it = std::find_if(CONNECTION_KINDS.begin(), CONNECTION_KINDS.end(),
                                 [key](const ConnectionKind& kind) { return kind.key == key; });
    return it == CONNECTION_KINDS.end() ? nullptr : &*it;
}

const InstalledProgram* installed_program(std::string_view key) {
    const ConnectionKind* kind = find_kind(key);
    if (kind == nullptr) {
        return nullptr;
    }
    const KindOnSystem& column = on_this_system(*kind);
    return column.program ? &*column.program : nullptr;
}

} // namespace connectors
