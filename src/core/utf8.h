// Validity, decoding and encoding of UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// The length of the valid UTF-8 sequence at text[at], or 0 when none starts there
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
std::size_t sequence_length(std::string_view text, std::size_t at);

bool is_valid(std::string_view text);

// The code point of a valid sequence of one to three bytes.
char32_t decode(std::string_view sequence);

// Appends the UTF-8 bytes of a code point.
void append(std::string& out, char32_t c);

} // namespace utf8
