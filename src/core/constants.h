// Application identity and the catalogue of connection types.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace constants {

inline constexpr std::string_view APP_NAME = "Wartorium";
inline constexpr std::string_view APP_TITLE = "Korvanel – Wartorium";
inline constexpr std::string_view APP_VERSION = "3.0.1";
inline constexpr std::string_view ORG_NAME = "Korvanel";
inline constexpr std::string_view APP_USER_MODEL_ID = "Korvanel.Wartorium";
inline constexpr std::string_view PUBLISHER_WEB = "www.korvanel.ch";

struct ConnectionType {
    std::string_view key;
    std::string_view label;
    std::string_view placeholder;
};

// In the order of the connection dialog's type list; the first is the default of a new connection.
inline constexpr std::array<ConnectionType, 8> CONNECTION_TYPES{{
    {"anydesk", "AnyDesk", "z. B. 123 456 789"},
    {"teamviewer", "TeamViewer", "z. B. 1 234 567 890"},
    {"rustdesk", "RustDesk", "z. B. 123456789"},
    {"hoptodesk", "HopToDesk", "z. B. 123456789"},
    {"rdp", "RDP", "Host oder IP[:Port]"},
    {"ssh", "SSH", "host[:port]"},
    {"vnc", "VNC", "host[:port]"},
    {"web", "Web-UI", "https://192.168.1.1"},
}};

// The label of a connection-type key; a key outside the catalogue is its own label.
std::string type_label(std::string_view key);

// The address placeholder of a catalogue key; empty for any other key.
std::string type_placeholder(std::string_view key);

} // namespace constants
