// Case folding of UTF-8 text without a Unicode library.
#pragma once

#include <string>
#include <string_view>

namespace text_case {

// Lower-cases ASCII, the Latin-1 and Latin Extended letters, Greek and Cyrillic; every other
// character and every byte that is not valid UTF-8 stays as it is.
std::string to_lower(std::string_view text);

// The small letter of one code point under the same rules.
char32_t lower_letter(char32_t c);

} // namespace text_case
