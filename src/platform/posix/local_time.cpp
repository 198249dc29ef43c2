#include "platform/platform.h"

namespace platform {

std::tm local_calendar_time(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

} // namespace platform
