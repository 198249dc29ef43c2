#include "platform/platform.h"

namespace platform {

// Windows writes a process's memory to disk only through an error report set up to do so.
bool disable_core_dumps() {
    return true;
}

} // namespace platform
