// POSIX errors as OsError: errno mapped to the nearest Windows code, with the system's text.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

OsError errno_error(int error);

} // namespace platform::posix
