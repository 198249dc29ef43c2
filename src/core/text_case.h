// Case folding of UTF-8 text without a Unicode library.
#pragma once

#include "core/utf8.h"

#include <string>
#include <string_view>

namespace text_case {

// Lower-cases ASCII, the Latin-1 and Latin Extended letters, Greek and Cyrillic; every other
// character and every byte that is not valid UTF-8 stays as it is.
std::string to_lower(std::string_view text);

// The small letter of one code point under the same rules.
char32_t lower_letter(char32_t c);

// The text with ASCII lower-cased and every other character of one to three bytes lower-cased
// and handed to `add(out, letter)`; four-byte characters and bytes that are not valid UTF-8 are
// copied as they are.
template <typename Add> std::string fold_letters(std::string_view text, Add add) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // ASCII, the bulk of most texts, needs no decoding.
        if (const char byte = text[at]; static_cast<unsigned char>(byte) < 0x80) {
            out += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
            at += 1;
            continue;
        }
        const std::size_t length = utf8::sequence_length(text, at);
        if (length == 0 || length == 4) {
            const std::size_t taken = length == 0 ? 1 : length;
            out += text.substr(at, taken);
            at += taken;
            continue;
        }
        add(out, lower_letter(utf8::decode(text.substr(at, length))));
        at += length;
    }
    return out;
}

} // namespace text_case
