// The base folders of the XDG rules.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform::posix {

// The folder that the variable names when it holds an absolute path; else, as the rules say
// for an empty or relative value, the default below the home folder.
std::filesystem::path xdg_base(std::string_view variable,
                               const std::filesystem::path& default_below_home);

} // namespace platform::posix
