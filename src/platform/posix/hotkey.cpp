#include "common/os_error.h"
#include "platform/platform.h"

namespace platform {

// X11 would let a program grab keys on the root window, Wayland lets none; the desktops offer
// such combinations in their own keyboard settings instead.
bool hotkeys_available() {
    return false;
}

void register_hotkey(int, const Hotkey&) {
    throw os_error(ERROR_CODE_NOT_SUPPORTED,
                   "No key combinations for the whole desktop on this system");
}

void unregister_hotkey(int) {}

bool is_hotkey_message(const void*, int) {
    return false;
}

} // namespace platform
