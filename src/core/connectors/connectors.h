// Finding the installed remote-support programs and starting the right one for a connection.
#pragma once

#include "platform/platform.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace connectors {

// A failure whose message is shown to the user unchanged.
class ConnectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection refused for its address, user name or password: the message stands alone, since
// no program path would help.
class RefusedInput : public ConnectError {
public:
    using ConnectError::ConnectError;
};

// A program, or the handler of a link, that is not there: the message names it and where it
// was looked for.
class ProgramNotFound : public ConnectError {
public:
    ProgramNotFound(const std::string& message, std::string program)
        : ConnectError(message), program_(std::move(program)) {}
    // What was to be started: a program's path or name, or a link's scheme.
    const std::string& program() const { return program_; }

private:
    std::string program_;
};

// Any other refusal of the system to start a program or to open a link: the system's error as
// it was, with what was to be started.
class StartFailed : public platform::OsError {
public:
    StartFailed(const platform::OsError& error, std::string program)
        : platform::OsError(error), program_(std::move(program)) {}
    const std::string& program() const { return program_; }

private:
    std::string program_;
};

// The program to start for a kind: the custom path when it exists, else a known location.
std::optional<std::string> find_exe(const std::string& kind);

// The remote-support ID without blanks.
std::string _clean_id(const std::string& address);

// Host and port of "host[:port]"; the default port when none is given.
std::pair<std::string, std::optional<long long>>
_split_host(const std::string& address, std::optional<long long> default_port = std::nullopt);

// Starts the program of the kind for the address; returns once it was started. Throws
// RefusedInput for a value that cannot be handed over safely, ProgramNotFound for a missing
// program, ConnectError for an unknown kind, StartFailed otherwise.
void connect(const std::string& kind, const std::string& address, const std::string& username = {},
             const std::string& password = {});

} // namespace connectors
