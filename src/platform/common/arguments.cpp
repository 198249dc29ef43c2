#include "common/arguments.h"

#include "common/os_error.h"

namespace platform {

void refuse_nul_in_arguments(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg.find('\0') != std::string::npos) {
            throw os_error(ERROR_CODE_BAD_ARGUMENTS, "Ein Argument enthält ein NUL-Zeichen.");
        }
    }
}

} // namespace platform
