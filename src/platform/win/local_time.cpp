#include "platform/platform.h"

namespace platform {

std::tm local_calendar_time(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

} // namespace platform
