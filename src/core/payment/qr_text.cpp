#include "core/payment/qr_text.h"

#include "core/utf8.h"

#include <cstdio>

namespace payment {
namespace {

// A character as a message names it: itself when it shows, else its code point.
std::string shown(std::string_view sequence, char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return "das Steuerzeichen " + std::string(code);
    }
    return "das Zeichen „" + std::string(sequence) + "“";
}

} // namespace

bool is_qr_character(char32_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x17F) || (c >= 0x218 && c <= 0x21B) ||
           c == 0x20AC;
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

std::string qr_text_problem(std::string_view text, std::size_t longest, std::string_view field) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8::sequence_length(text, at);
        if (length == 0) {
            return std::string(field) + " ist kein gültiger UTF-8-Text.";
        }
        const std::string_view sequence = text.substr(at, length);
        // Four-byte characters lie far outside the set.
        const char32_t c = length < 4 ? utf8::decode(sequence) : 0x10000;
        if (!is_qr_character(c)) {
            return std::string(field) + " enthält " + shown(sequence, c) +
                   ", das im QR-Code nicht erlaubt ist.";
        }
        at += length;
    }
    if (const std::size_t count = character_count(text); count > longest) {
        return std::string(field) + " ist zu lang: höchstens " + std::to_string(longest) +
               " Zeichen, hier " + std::to_string(count) + ".";
    }
    return {};
}

} // namespace payment
