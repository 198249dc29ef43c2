#include "platform/platform.h"
#include "win/handle.h"
#include "win/win_error.h"

#include <algorithm>
#include <windows.h>

namespace platform {

namespace {

// The byte that carries the lock, far beyond any content: others cannot read a locked range.
constexpr DWORD LOCKED_BYTE = 0x40000000;

HANDLE handle_of(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

} // namespace

LockedFile::~LockedFile() {
    // Released before the close: the system frees the lock of a closed handle only in time.
    UnlockFile(handle_of(native_), LOCKED_BYTE, 0, 1, 0);
    CloseHandle(handle_of(native_));
}

void LockedFile::write(std::string_view bytes) {
    const HANDLE file = handle_of(native_);
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
        throw win::last_error();
    }
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            throw win::last_error();
        }
        bytes.remove_prefix(written);
    }
    // Cut after writing, so that the file is never empty on the way.
    if (!SetEndOfFile(file) || !FlushFileBuffers(file)) {
        throw win::last_error();
    }
}

std::unique_ptr<LockedFile> try_lock_file(const std::filesystem::path& file) {
    // Shared for reading and writing, so that others can read the holder's record and try the
    // lock; not for deleting, so that the file cannot vanish from under its holder.
    win::Handle opened;
    *opened.out() =
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened.get() == INVALID_HANDLE_VALUE) {
        throw win::last_error();
    }
    OVERLAPPED at{};
    at.Offset = LOCKED_BYTE;
    if (!LockFileEx(opened.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &at)) {
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION) {
            return nullptr;
        }
        throw win::windows_error(error);
    }
    const HANDLE held = opened.get();
    *opened.out() = nullptr;
    return std::unique_ptr<LockedFile>(new LockedFile(reinterpret_cast<std::intptr_t>(held)));
}

} // namespace platform
