// Checks of an argument vector that are the same on every system.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Throws OsError with code 160 when an argument holds NUL: the system reads every argument up
// to its first NUL, which would cut off the rest of it and on Windows every later one.
void refuse_nul_in_arguments(const std::vector<std::string>& args);

} // namespace platform
