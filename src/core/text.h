// Blank and white-space helpers for UTF-8 text; only ASCII characters are removed.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The text without ASCII white space (blank, tab, line feed, carriage return, form feed,
// vertical tab) at both ends.
std::string_view trimmed(std::string_view text);

// The text without its blanks (U+0020); other white space stays.
std::string without_spaces(std::string_view text);

} // namespace text
