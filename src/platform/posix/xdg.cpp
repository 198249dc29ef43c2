#include "posix/xdg.h"

#include "platform/platform.h"

namespace platform::posix {

std::filesystem::path xdg_base(std::string_view variable,
                               const std::filesystem::path& default_below_home) {
    if (auto value = env(variable); value && !value->empty()) {
        auto folder = path_from_utf8(*value);
        if (folder.is_absolute()) {
            return folder;
        }
    }
    return home_dir() / default_below_home;
}

} // namespace platform::posix
