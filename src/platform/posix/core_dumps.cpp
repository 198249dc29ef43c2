#include "platform/platform.h"

#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace platform {

bool disable_core_dumps() {
    const rlimit none{0, 0};
    bool disabled = ::setrlimit(RLIMIT_CORE, &none) == 0;
#ifdef __linux__
    // Not dumpable: no dump either through a core pattern that pipes to a program, and no other
    // process of the user may attach to read the memory.
    disabled = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && disabled;
    disabled = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && disabled;
#endif
    rlimit now{};
    return ::getrlimit(RLIMIT_CORE, &now) == 0 && now.rlim_cur == 0 && now.rlim_max == 0 &&
           disabled;
}

} // namespace platform
