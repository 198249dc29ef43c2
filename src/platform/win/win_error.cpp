#include "win/win_error.h"

#include "common/os_error.h"
#include "win/wide.h"

#include <cstdio>
#include <windows.h>

namespace platform::win {

namespace {
std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "Windows Error 0x%lx", code);
        return fallback;
    }
    std::wstring_view message(buffer, length);
    // The system's texts end with a full stop and a line break.
    while (!message.empty() && (message.back() <= L' ' || message.back() == L'.')) {
        message.remove_suffix(1);
    }
    std::string result = narrow(message);
    LocalFree(buffer);
    return result;
}
} // namespace

OsError windows_error(unsigned long code) {
    return os_error(code, system_message(code));
}

OsError last_error() {
    return windows_error(GetLastError());
}

} // namespace platform::win
