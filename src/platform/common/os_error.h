// The one form of every operating-system error text: "[WinError N] message".
#pragma once

#include "platform/platform.h"

#include <string_view>

namespace platform {

OsError os_error(unsigned long code, std::string_view message);

// Windows codes that the layer raises on every system.
inline constexpr unsigned long ERROR_CODE_FILE_NOT_FOUND = 2;
inline constexpr unsigned long ERROR_CODE_ACCESS_DENIED = 5;
inline constexpr unsigned long ERROR_CODE_INVALID_DATA = 13;
inline constexpr unsigned long ERROR_CODE_NOT_SUPPORTED = 50;
inline constexpr unsigned long ERROR_CODE_BROKEN_PIPE = 109;
inline constexpr unsigned long ERROR_CODE_BAD_ARGUMENTS = 160;

} // namespace platform
