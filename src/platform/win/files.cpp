#include "platform/platform.h"
#include "win/handle.h"
#include "win/win_error.h"

#include <algorithm>
#include <windows.h>

namespace platform {

namespace {

void flushed(HANDLE file) {
    if (!FlushFileBuffers(file)) {
        throw win::last_error();
    }
}

void closed(win::Handle& file) {
    const HANDLE handle = file.get();
    *file.out() = nullptr;
    if (!CloseHandle(handle)) {
        throw win::last_error();
    }
}

} // namespace

namespace {

void written(HANDLE out, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD done = 0;
        if (!WriteFile(out, bytes.data(), chunk, &done, nullptr)) {
            throw win::last_error();
        }
        bytes.remove_prefix(done);
    }
}

} // namespace

void write_file_synced(const std::filesystem::path& file, std::string_view bytes) {
    win::Handle out;
    *out.out() = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out.get() == INVALID_HANDLE_VALUE) {
        throw win::last_error();
    }
    written(out.get(), bytes);
    flushed(out.get());
    closed(out);
}

void append_to_file(const std::filesystem::path& file, std::string_view bytes) {
    win::Handle out;
    *out.out() = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out.get() == INVALID_HANDLE_VALUE) {
        throw win::last_error();
    }
    written(out.get(), bytes);
    closed(out);
}

void sync_file(const std::filesystem::path& file) {
    win::Handle handle;
    *handle.out() = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle.get() == INVALID_HANDLE_VALUE) {
        throw win::last_error();
    }
    flushed(handle.get());
    closed(handle);
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Write-through: the call returns only once the rename is on the disk.
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw win::last_error();
    }
}

} // namespace platform
