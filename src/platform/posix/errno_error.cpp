#include "posix/errno_error.h"

#include "common/os_error.h"

#include <cerrno>
#include <cstring>

namespace platform::posix {

namespace {
unsigned long windows_code(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_CODE_FILE_NOT_FOUND;
    case ENOTDIR:
        return 3; // ERROR_PATH_NOT_FOUND
    case EMFILE:
        return 4; // ERROR_TOO_MANY_OPEN_FILES
    case EACCES:
    case EPERM:
    case EISDIR: // Windows refuses a file over a folder as access denied
        return ERROR_CODE_ACCESS_DENIED;
    case EBADF:
        return 6; // ERROR_INVALID_HANDLE
    case ENOMEM:
        return 8; // ERROR_NOT_ENOUGH_MEMORY
    case EEXIST:
        return 80; // ERROR_FILE_EXISTS
    case EINVAL:
        return 87; // ERROR_INVALID_PARAMETER
    case EPIPE:
        return ERROR_CODE_BROKEN_PIPE;
    case ENOSPC:
        return 112; // ERROR_DISK_FULL
    case EDQUOT:
        return 1295; // ERROR_DISK_QUOTA_EXCEEDED
    case EROFS:
        return 19; // ERROR_WRITE_PROTECT
    case ETXTBSY:
        return 32; // ERROR_SHARING_VIOLATION
    case EBUSY:
        return 170; // ERROR_BUSY
    case EIO:
        return 1117; // ERROR_IO_DEVICE
    case ENOEXEC:
        return 193; // ERROR_BAD_EXE_FORMAT
    case ENAMETOOLONG:
        return 206; // ERROR_FILENAME_EXCED_RANGE
    default:
        return 31; // ERROR_GEN_FAILURE
    }
}
} // namespace

OsError errno_error(int error) {
    return os_error(windows_code(error), std::strerror(error));
}

} // namespace platform::posix
