// UTF-8 <-> UTF-16 conversion for the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

std::wstring widen(std::string_view utf8);
// Converts into the given string, so that a secret is never copied on its way.
void widen_into(std::string_view utf8, std::wstring& wide);
std::string narrow(std::wstring_view wide);

} // namespace platform::win
