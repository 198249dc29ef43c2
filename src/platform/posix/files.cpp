#include "platform/platform.h"
#include "posix/errno_error.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A file descriptor closed once, when its owner ends or close() reports the outcome.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closing can report a delayed write error (on network file systems, for instance).
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            throw posix::errno_error(errno);
        }
    }

private:
    int fd_;
};

Descriptor opened(const std::filesystem::path& file, int flags) {
    int fd = -1;
    do {
        fd = ::open(file.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw posix::errno_error(errno);
    }
    return Descriptor(fd);
}

void synced(const Descriptor& file) {
    if (::fsync(file.get()) != 0) {
        throw posix::errno_error(errno);
    }
}

} // namespace

namespace {

void written(const Descriptor& out, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(out.get(), bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw posix::errno_error(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

} // namespace

void write_file_synced(const std::filesystem::path& file, std::string_view bytes) {
    Descriptor out = opened(file, O_WRONLY | O_CREAT | O_TRUNC);
    written(out, bytes);
    synced(out);
    out.close();
}

void append_to_file(const std::filesystem::path& file, std::string_view bytes) {
    Descriptor out = opened(file, O_WRONLY | O_CREAT | O_APPEND);
    written(out, bytes);
    out.close();
}

void sync_file(const std::filesystem::path& file) {
    Descriptor in = opened(file, O_RDONLY);
    synced(in);
    in.close();
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw posix::errno_error(errno);
    }
    // The new name is an entry of the folder: only the folder's own sync makes it durable.
    // Some file systems cannot sync a folder; the rename has happened all the same.
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace platform
