#include "platform/platform.h"
#include "posix/errno_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

LockedFile::~LockedFile() {
    // Closing the only descriptor of this opening releases the lock.
    ::close(static_cast<int>(native_));
}

void LockedFile::write(std::string_view bytes) {
    const int fd = static_cast<int>(native_);
    off_t at = 0;
    while (static_cast<std::size_t>(at) < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.data() + at, bytes.size() - at, at);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw posix::errno_error(errno);
        }
        at += written;
    }
    // Cut after writing, so that the file is never empty on the way.
    if (::ftruncate(fd, at) != 0 || ::fsync(fd) != 0) {
        throw posix::errno_error(errno);
    }
}

std::unique_ptr<LockedFile> try_lock_file(const std::filesystem::path& file) {
    int fd = -1;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw posix::errno_error(errno);
    }
    // flock, not fcntl: its lock belongs to this opening, so that another opening by this
    // process is refused too and closing some other descriptor of the file keeps it.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return nullptr;
        }
        throw posix::errno_error(error);
    }
    return std::unique_ptr<LockedFile>(new LockedFile(fd));
}

} // namespace platform
