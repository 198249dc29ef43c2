// The connection kinds: how each is stored, named and launched, and where its own program is
// looked for. A new kind is one row of this table and its launcher.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace connectors {

// Sets a connection of the kind off: (address as stored, user name, clear-text password).
using Launcher = void (*)(const std::string& address, const std::string& username,
                          const std::string& password);

// The installed program that serves a kind. Its path can be set on the settings page, which
// stores it under the kind's key in the setting `paths`.
struct InstalledProgram {
    // Relative program paths under each base (discovery.h), in the order they are tried;
    // Windows separators on Windows.
    std::vector<std::string_view> relative_paths;
    // POSIX: full paths tried after the bases, for programs that install into /opt.
    std::vector<std::string_view> fixed_paths = {};
    // The scheme of the link handed to the shell when no program is found; empty when the kind
    // has none.
    std::string_view link_scheme;
};

// How one system serves a kind: its launcher and the program it looks for.
struct KindOnSystem {
    Launcher launcher;
    // Nothing for the kinds served by the system itself or by the browser.
    std::optional<InstalledProgram> program;
};

struct ConnectionKind {
    // As stored in the database: lower-case ASCII, compared exactly.
    std::string_view key;
    std::string_view label;
    // The hint in the connection dialog's empty address field.
    std::string_view placeholder;
    KindOnSystem windows;
    KindOnSystem posix;
};

// The column of the running system.
const KindOnSystem& on_this_system(const ConnectionKind& kind);

// The kind of a new connection, and of an imported or taken-over one that names none.
inline constexpr std::string_view DEFAULT_KIND = "anydesk";

// In the order of the connection dialog's type list, DEFAULT_KIND first; the settings page
// shows the kinds with a program in the same order.
extern const std::span<const ConnectionKind> CONNECTION_KINDS;

// The kind of the key; nothing for a key outside the table.
const ConnectionKind* find_kind(std::string_view key);

// The program of the kind on the running system; nothing for a kind without one or outside the
// table.
const InstalledProgram* installed_program(std::string_view key);

} // namespace connectors
