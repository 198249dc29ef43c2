#include "platform/platform.h"
#include "posix/errno_error.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

SocketWait::SocketWait() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw posix::errno_error(errno);
    }
    wake_read_ = ends[0];
    wake_write_ = ends[1];
}

SocketWait::~SocketWait() {
    ::close(static_cast<int>(wake_read_));
    ::close(static_cast<int>(wake_write_));
}

SocketWait::Outcome SocketWait::wait(std::intptr_t socket, int timeout_ms) {
    // The byte of a cancel is never read, so the pipe stays readable for every later wait.
    pollfd watched[2] = {{static_cast<int>(wake_read_), POLLIN, 0},
                         {static_cast<int>(socket), POLLIN, 0}};
    const nfds_t count = socket >= 0 ? 2 : 1;
    int ready = 0;
    do {
        ready = ::poll(watched, count, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        throw posix::errno_error(errno);
    }
    if (watched[0].revents != 0) {
        return Outcome::cancelled;
    }
    return ready > 0 ? Outcome::readable : Outcome::timed_out;
}

void SocketWait::cancel() {
    const char byte = 1;
    // A full pipe holds a byte already, which is all a cancel needs.
    while (::write(static_cast<int>(wake_write_), &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace platform
