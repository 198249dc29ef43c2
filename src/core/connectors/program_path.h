// A program path as the user gives it: cleaned of what a copy leaves around it, and judged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace connectors {

// The path without white space and without the double quotes around it that Explorer's
// "Als Pfad kopieren" adds.
std::string clean_program_path(std::string_view typed);

// Why no program can be started from the cleaned path, as a short German note; nothing when
// a program is there.
std::optional<std::string> program_path_problem(const std::string& path);

} // namespace connectors
