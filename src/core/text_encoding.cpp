#include "core/text_encoding.h"

#include "core/utf8.h"

#include <array>

namespace text_encoding {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr std::string_view UTF16_LE_BOM = "\xFF\xFE";
constexpr std::string_view UTF16_BE_BOM = "\xFE\xFF";

// Windows-1252 at 0x80-0x9F; the unassigned bytes keep their own number.
constexpr std::array<char16_t, 32> WINDOWS_1252_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string_view without_prefix(std::string_view bytes, std::string_view prefix) {
    return bytes.starts_with(prefix) ? bytes.substr(prefix.size()) : bytes;
}

std::string from_windows_1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        utf8::append(out, value >= 0x80 && value <= 0x9F ? WINDOWS_1252_HIGH[value - 0x80]
                                                         : static_cast<char32_t>(value));
    }
    return out;
}

std::string from_utf16(std::string_view bytes, bool big_endian) {
    if (bytes.size() % 2 != 0) {
        throw DecodeError("Die Datei endet mitten in einem UTF-16-Zeichen.");
    }
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(big_endian ? first << 8 | second : second << 8 | first);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        char32_t c = unit(at);
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            throw DecodeError("Byte " + std::to_string(at) +
                              " ist kein gültiges UTF-16 (ein halbes Zeichenpaar).");
        }
        utf8::append(out, c);
    }
    return out;
}

std::string from_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8::sequence_length(bytes, at);
        if (length == 0) {
            throw DecodeError("Byte " + std::to_string(at) +
                              " ist kein gültiges UTF-8: die Datei ist in einer anderen "
                              "Kodierung gespeichert (etwa Windows-1252).");
        }
        at += length;
    }
    return std::string(bytes);
}

} // namespace

std::string_view name(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf8Bom:
        return "UTF-8 mit BOM";
    case Encoding::Utf16Le:
        return "UTF-16 LE";
    case Encoding::Utf16Be:
        return "UTF-16 BE";
    case Encoding::Windows1252:
        return "Windows-1252";
    }
    return {};
}

Encoding detect(std::string_view bytes) {
    if (bytes.starts_with(UTF8_BOM)) {
        return Encoding::Utf8Bom;
    }
    if (bytes.starts_with(UTF16_LE_BOM)) {
        return Encoding::Utf16Le;
    }
    if (bytes.starts_with(UTF16_BE_BOM)) {
        return Encoding::Utf16Be;
    }
    return utf8::is_valid(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
}

std::string to_utf8(std::string_view bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return from_utf8(without_prefix(bytes, UTF8_BOM));
    case Encoding::Utf16Le:
        return from_utf16(without_prefix(bytes, UTF16_LE_BOM), false);
    case Encoding::Utf16Be:
        return from_utf16(without_prefix(bytes, UTF16_BE_BOM), true);
    case Encoding::Windows1252:
        return from_windows_1252(bytes);
    }
    return {};
}

} // namespace text_encoding
