// UTF-8 <-> UTF-16 conversion for the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

} // namespace platform::win
