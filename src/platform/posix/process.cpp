#include "common/arguments.h"
#include "platform/platform.h"
#include "posix/errno_error.h"
#include "posix/runtime_folder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// Closes a descriptor once; a pipe end is closed as soon as it has done its work.
class Fd {
public:
    Fd() = default;
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

void open_pipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw posix::errno_error(errno);
    }
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
}

// A process that is not waited for is reaped in the background, so that none is left a zombie.
void reap_later(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

unsigned long wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw posix::errno_error(errno);
        }
    }
    if (WIFEXITED(status)) {
        return static_cast<unsigned long>(WEXITSTATUS(status));
    }
    return 128UL + static_cast<unsigned long>(WTERMSIG(status));
}

// Writes everything; a reader that has gone is reported as EPIPE instead of killing the process
// with SIGPIPE.
int write_all(int fd, std::string_view data) {
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    int error = 0;
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    if (error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        const timespec no_wait{};
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

std::string read_all(int fd) {
    std::string result;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw posix::errno_error(errno);
        }
        if (count == 0) {
            return result;
        }
        result.append(buffer, static_cast<size_t>(count));
    }
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void redirect(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
    void open_readable(int fd, const std::filesystem::path& file) {
        posix_spawn_file_actions_addopen(&actions_, fd, file.c_str(), O_RDONLY, 0);
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// A file of the user's alone in the runtime folder, whose name goes when the object does.
class RuntimeFile {
public:
    explicit RuntimeFile(std::string_view bytes) {
        std::random_device random;
        path_ = posix::runtime_folder() /
                ("wartorium-" + std::to_string(random()) + std::to_string(random()));
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            throw posix::errno_error(errno);
        }
        const int error = write_all(fd, bytes);
        ::close(fd);
        if (error != 0) {
            ::unlink(path_.c_str());
            throw posix::errno_error(error);
        }
    }
    ~RuntimeFile() { ::unlink(path_.c_str()); }
    RuntimeFile(const RuntimeFile&) = delete;
    RuntimeFile& operator=(const RuntimeFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

constexpr int DESCRIPTOR_FILE_FD = 3;

bool is_executable_file(const std::filesystem::path& candidate) {
    struct stat info {};
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
}

} // namespace

std::size_t command_line_length(const std::string& program, const std::vector<std::string>& args) {
    std::size_t length = program.size();
    for (const auto& arg : args) {
        length += 1 + arg.size();
    }
    return length;
}

std::string system_program(std::string_view name) {
    return std::string(name);
}

SpawnResult spawn(const std::string& program, const std::vector<std::string>& args,
                  const SpawnOptions& options) {
    refuse_nul_in_arguments(args);
    Pipe input;
    Pipe output;
    FileActions actions;
    if (options.input) {
        open_pipe(input);
        actions.redirect(input.read.get(), STDIN_FILENO);
    }
    if (options.wait) {
        open_pipe(output);
        actions.redirect(output.write.get(), STDOUT_FILENO);
        actions.redirect(output.write.get(), STDERR_FILENO);
    }
    // Opened by the new process before it runs, so the name may go once spawn returns.
    std::optional<RuntimeFile> handed_file;
    if (options.descriptor_file) {
        handed_file.emplace(*options.descriptor_file);
        actions.open_readable(DESCRIPTOR_FILE_FD, handed_file->path());
    }

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (const int error =
            ::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
        error != 0) {
        throw posix::errno_error(error);
    }
    handed_file.reset();
    input.read.reset();
    output.write.reset();

    int input_error = 0;
    if (options.input) {
        input_error = write_all(input.write.get(), *options.input);
        input.write.reset();
    }
    if (!options.wait) {
        reap_later(pid);
        if (input_error != 0) {
            throw posix::errno_error(input_error);
        }
        return {};
    }
    SpawnResult result;
    result.output = read_all(output.read.get());
    result.exit_code = wait_for(pid);
    if (input_error != 0) {
        throw posix::errno_error(input_error);
    }
    return result;
}

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
    const std::string folders = env("PATH").value_or("");
    size_t begin = 0;
    while (begin <= folders.size()) {
        const size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string folder = folders.substr(begin, end - begin);
        if (!folder.empty()) {
            auto candidate = path_from_utf8(folder) / path_from_utf8(name);
            if (is_executable_file(candidate)) {
                return candidate;
            }
        }
        begin = end + 1;
    }
    return std::nullopt;
}

bool is_program(const std::filesystem::path& file) {
    return is_executable_file(file);
}

} // namespace platform
