#include "posix/runtime_folder.h"

#include "common/os_error.h"
#include "platform/platform.h"
#include "posix/errno_error.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

bool is_private_folder(const std::filesystem::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::filesystem::path runtime_folder() {
    if (const auto value = env("XDG_RUNTIME_DIR"); value && !value->empty()) {
        const std::filesystem::path folder = path_from_utf8(*value);
        if (folder.is_absolute() && is_private_folder(folder)) {
            return folder;
        }
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wartorium-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw errno_error(errno);
    }
    if (!is_private_folder(folder)) {
        throw os_error(ERROR_CODE_ACCESS_DENIED,
                       "Der Ordner " + path_to_utf8(folder) +
                           " gehört nicht dir allein; kurzlebige Dateien werden dort nicht "
                           "abgelegt.");
    }
    return folder;
}

} // namespace platform::posix
