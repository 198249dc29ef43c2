#include "core/connectors/connectors.h"
#include "core/connectors/launchers.h"

#include <array>
#include <string_view>

namespace connectors {

namespace {

using Launcher = void (*)(const std::string&, const std::string&, const std::string&);

struct Route {
    std::string_view kind;
    Launcher launcher;
};

constexpr std::array<Route, 8> CONNECT{{
    {"anydesk", _anydesk},
    {"teamviewer", _teamviewer},
    {"rustdesk", _rustdesk},
    {"hoptodesk", _hoptodesk},
    {"rdp", _rdp},
    {"ssh", _ssh},
    {"vnc", _vnc},
    {"web", _web},
}};

} // namespace

void connect(const std::string& kind, const std::string& address, const std::string& username,
             const std::string& password) {
    Launcher launcher = nullptr;
    for (const auto& route : CONNECT) {
        if (route.kind == kind) {
            launcher = route.launcher;
        }
    }
    if (launcher == nullptr) {
        throw ConnectError("Unbekannter Verbindungstyp: " + kind);
    }
    launcher(address, username, password);
}

} // namespace connectors
