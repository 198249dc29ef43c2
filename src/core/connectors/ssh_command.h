// The command that opens an SSH session in a terminal window.
#pragma once

#include "core/connectors/command.h"

#include <filesystem>
#include <optional>
#include <string>

namespace connectors {

// ssh with its target and port inside the Windows Terminal program `terminal` when there is
// one, else inside a new cmd console. Throws RefusedInput when host or user name cannot reach
// ssh literally there.
Command ssh_command(const std::string& address, const std::string& username,
                    const std::optional<std::filesystem::path>& terminal);

// ssh with its target and port inside a terminal emulator of a POSIX desktop: after "--" for
// GNOME's terminal, else after "-e", as x-terminal-emulator, konsole and xterm take a command.
// The same refusals as ssh_command.
Command terminal_ssh_command(const std::string& address, const std::string& username,
                             const std::string& terminal);

} // namespace connectors
