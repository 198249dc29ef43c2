#include "platform/platform.h"

namespace platform {

// The desktop's opener starts the handler registered for the scheme or file type.
void shell_open(const std::string& target) {
    spawn("xdg-open", {target});
}

bool open_browser(const std::string& url) {
    try {
        spawn("xdg-open", {url});
        return true;
    } catch (const OsError&) {
        return false;
    }
}

} // namespace platform
