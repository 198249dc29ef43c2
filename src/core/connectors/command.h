// A program with its arguments, and the ways a launcher sets a connection off.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

namespace connectors {

struct Command {
    std::string program;
    std::vector<std::string> args;
    platform::SpawnOptions options;
};

// Starts the command. Its arguments and input may hold a password: they are wiped afterwards,
// also when the start fails. Throws RefusedInput for a command line longer than Windows takes,
// ProgramNotFound when the program is not there, StartFailed for any other refusal.
void start(Command& command);

// Hands the kind's link to the shell, or a URL to the browser; throws RefusedInput when it is
// longer than a command line that could carry it. A link without handler throws
// ProgramNotFound, any other refusal StartFailed.
void open_link(const std::string& kind, const std::string& uri);
void open_web(const std::string& url);

} // namespace connectors
