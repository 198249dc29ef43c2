// The messages for a program that is not there: each names the program and where it was
// looked for, and ends in the system's own words where the system reported it.
#pragma once

#include "core/connectors/connectors.h"

#include <string>

namespace connectors {

// The kind's program is neither at its stored path nor at a known location.
ProgramNotFound kind_program_missing(const std::string& kind);

// No program of the kind, and the shell knows no handler of its link's scheme ("vnc:").
ProgramNotFound link_handler_missing(const std::string& kind, const std::string& scheme,
                                     const platform::OsError& error);

// The system found nothing at the path, or under the name, of the program to start.
ProgramNotFound started_program_missing(const std::string& program, const platform::OsError& error);

} // namespace connectors
