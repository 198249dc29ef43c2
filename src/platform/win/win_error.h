// Win32 errors as OsError: the code with the system's message for it.
#pragma once

#include "platform/platform.h"

namespace platform::win {

OsError windows_error(unsigned long code);
// The error of the calling thread (GetLastError).
OsError last_error();

} // namespace platform::win
