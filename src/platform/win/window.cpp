#include "platform/platform.h"
#include "win/wide.h"

#include <windows.h>

namespace platform {

bool bring_window_to_front(std::string_view title) {
    const HWND window = FindWindowW(nullptr, win::widen(title).c_str());
    if (window == nullptr) {
        return false;
    }
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    // Allowed to the process the user has just started, which holds the foreground.
    SetForegroundWindow(window);
    return true;
}

} // namespace platform
