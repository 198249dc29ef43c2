#include "platform/platform.h"
#include "win/wide.h"
#include "win/win_error.h"

// windows.h comes first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

namespace platform {

namespace {

// Shell handlers may use COM, which the calling thread must have entered.
class ComScope {
public:
    ComScope()
        : entered_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (entered_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool entered_;
};

// The "open" verb on the target; nothing when it worked, else the shell's error code, read
// before leaving COM can overwrite it.
std::optional<DWORD> shell_execute_open(const std::string& target) {
    const std::wstring wide_target = win::widen(target);
    ComScope com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The caller reports a failure itself: no box of the shell's on top of its own, and the
    // error code is the failure's (under Wine without a display, the box's own failure
    // replaced it).
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = wide_target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info) == FALSE) {
        return GetLastError();
    }
    return std::nullopt;
}

} // namespace

void shell_open(const std::string& target) {
    if (const auto error = shell_execute_open(target)) {
        throw win::windows_error(*error);
    }
}

bool open_browser(const std::string& url) {
    return !shell_execute_open(url).has_value();
}

} // namespace platform
