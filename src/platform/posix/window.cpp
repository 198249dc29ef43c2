#include "platform/platform.h"

namespace platform {

// The desktops of other systems give no process the right to raise another's window.
bool bring_window_to_front(std::string_view) {
    return false;
}

} // namespace platform
