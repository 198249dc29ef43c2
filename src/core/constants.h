// Application identity, and the names of the connection kinds as the user sees them.
#pragma once

#include <string>
#include <string_view>

namespace constants {

inline constexpr std::string_view APP_NAME = "Wartorium";
inline constexpr std::string_view APP_TITLE = "Korvanel – Wartorium";
inline constexpr std::string_view APP_VERSION = "3.0.1";
inline constexpr std::string_view ORG_NAME = "Korvanel";
inline constexpr std::string_view APP_USER_MODEL_ID = "Korvanel.Wartorium";
// The id of the desktop entry and the AppStream metadata of the Linux package.
inline constexpr std::string_view DESKTOP_ID = "ch.korvanel.Wartorium";
inline constexpr std::string_view PUBLISHER_WEB = "www.korvanel.ch";

// The label of a connection-type key; a key outside connectors::CONNECTION_KINDS, as an import
// may store one, is its own label.
std::string type_label(std::string_view key);

// The address placeholder of a known key; empty for any other key.
std::string type_placeholder(std::string_view key);

} // namespace constants
