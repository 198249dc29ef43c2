#include "platform/platform.h"

#include <climits>
#include <unistd.h>

namespace platform {

unsigned long process_id() {
    return static_cast<unsigned long>(::getpid());
}

std::string computer_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

} // namespace platform
