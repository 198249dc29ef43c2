// The user's runtime folder, for files that must be seen by the user alone and live briefly.
#pragma once

#include <filesystem>

namespace platform::posix {

// $XDG_RUNTIME_DIR when it names a folder of the user's alone; else a folder of the user's alone
// in the temporary folder, made when missing. Throws OsError when that one is not the user's
// alone.
std::filesystem::path runtime_folder();

} // namespace platform::posix
