#include "common/os_error.h"

namespace platform {

bool OsError::is_file_not_found() const {
    switch (code_) {
    case 2:   // ERROR_FILE_NOT_FOUND
    case 3:   // ERROR_PATH_NOT_FOUND
    case 15:  // ERROR_INVALID_DRIVE
    case 18:  // ERROR_NO_MORE_FILES
    case 53:  // ERROR_BAD_NETPATH
    case 67:  // ERROR_BAD_NET_NAME
    case 161: // ERROR_BAD_PATHNAME
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return true;
    default:
        return false;
    }
}

OsError os_error(unsigned long code, std::string_view message) {
    return OsError(code, "[WinError " + std::to_string(code) + "] " + std::string(message));
}

} // namespace platform
