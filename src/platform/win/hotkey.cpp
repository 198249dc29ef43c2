#include "platform/platform.h"
#include "win/win_error.h"

#include <windows.h>

namespace platform {

static_assert(Hotkey::ALT == MOD_ALT && Hotkey::CONTROL == MOD_CONTROL &&
              Hotkey::SHIFT == MOD_SHIFT && Hotkey::WIN == MOD_WIN);

bool hotkeys_available() {
    return true;
}

void register_hotkey(int id, const Hotkey& hotkey) {
    // Held down, the combination counts once.
    if (!RegisterHotKey(nullptr, id, hotkey.modifiers | MOD_NOREPEAT, hotkey.key)) {
        throw win::last_error();
    }
}

void unregister_hotkey(int id) {
    UnregisterHotKey(nullptr, id);
}

bool is_hotkey_message(const void* message, int id) {
    const auto* msg = static_cast<const MSG*>(message);
    return msg->message == WM_HOTKEY && msg->wParam == static_cast<WPARAM>(id);
}

} // namespace platform
