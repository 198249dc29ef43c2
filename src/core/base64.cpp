#include "core/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace base64 {

namespace {

constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int NOT_IN_ALPHABET = -1;

constexpr std::array<int, 256> make_values() {
    std::array<int, 256> values{};
    values.fill(NOT_IN_ALPHABET);
    for (std::size_t i = 0; i < ALPHABET.size(); ++i) {
        values[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
    }
    return values;
}

constexpr std::array<int, 256> VALUES = make_values();

// Appends the first `count` bytes of a group of 24 bits.
void append_bytes(std::string& out, std::uint32_t group, int count) {
    for (int i = 0; i < count; ++i) {
        out += static_cast<char>((group >> (16 - 8 * i)) & 0xFF);
    }
}

} // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto byte = i < count ? static_cast<unsigned char>(bytes[at + i]) : 0U;
            group = (group << 8) | byte;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            out += i <= count ? ALPHABET[(group >> (18 - 6 * i)) & 0x3F] : '=';
        }
    }
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    std::string out;
    std::uint32_t group = 0;
    int filled = 0;
    int pads = 0;
    for (const char c : text) {
        if (c == '=') {
            // Padding counts only after two characters of a group and ends the text once the
            // group is complete.
            if (filled >= 2 && filled + ++pads >= 4) {
                append_bytes(out, group << (6 * (4 - filled)), filled - 1);
                return out;
            }
            continue;
        }
        const int value = VALUES[static_cast<unsigned char>(c)];
        if (value == NOT_IN_ALPHABET) {
            continue;
        }
        pads = 0;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++filled == 4) {
            append_bytes(out, group, 3);
            group = 0;
            filled = 0;
        }
    }
    if (filled != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace base64
