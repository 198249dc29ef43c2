#include "core/search_key.h"

#include "core/text_case.h"
#include "core/utf8.h"

#include <array>

namespace search_key {

namespace {

// Small letters whose Latin base replaces them, in ascending blocks; a block of Latin
// Extended-A holds the capitals as well, which lower_letter has already turned small.
struct Base {
    char32_t first;
    char32_t last;
    std::string_view base;
};

constexpr std::array<Base, 38> BASES{{
    {0x00DF, 0x00DF, "ss"}, // ß
    {0x00E0, 0x00E5, "a"},  // à–å
    {0x00E6, 0x00E6, "ae"}, // æ
    {0x00E7, 0x00E7, "c"},  // ç
    {0x00E8, 0x00EB, "e"},  // è–ë
    {0x00EC, 0x00EF, "i"},  // ì–ï
    {0x00F0, 0x00F0, "d"},  // ð
    {0x00F1, 0x00F1, "n"},  // ñ
    {0x00F2, 0x00F6, "o"},  // ò–ö
    {0x00F8, 0x00F8, "o"},  // ø
    {0x00F9, 0x00FC, "u"},  // ù–ü
    {0x00FD, 0x00FD, "y"},  // ý
    {0x00FE, 0x00FE, "th"}, // þ
    {0x00FF, 0x00FF, "y"},  // ÿ
    {0x0100, 0x0105, "a"},  // ā ă ą
    {0x0106, 0x010D, "c"},  // ć ĉ ċ č
    {0x010E, 0x0111, "d"},  // ď đ
    {0x0112, 0x011B, "e"},  // ē ĕ ė ę ě
    {0x011C, 0x0123, "g"},  // ĝ ğ ġ ģ
    {0x0124, 0x0127, "h"},  // ĥ ħ
    {0x0128, 0x0131, "i"},  // ĩ ī ĭ į ı
    {0x0132, 0x0133, "ij"}, // ĳ
    {0x0134, 0x0135, "j"},  // ĵ
    {0x0136, 0x0138, "k"},  // ķ ĸ
    {0x0139, 0x0142, "l"},  // ĺ ļ ľ ŀ ł
    {0x0143, 0x014B, "n"},  // ń ņ ň ŉ ŋ
    {0x014C, 0x0151, "o"},  // ō ŏ ő
    {0x0152, 0x0153, "oe"}, // œ
    {0x0154, 0x0159, "r"},  // ŕ ŗ ř
    {0x015A, 0x0161, "s"},  // ś ŝ ş š
    {0x0162, 0x0167, "t"},  // ţ ť ŧ
    {0x0168, 0x0173, "u"},  // ũ ū ŭ ů ű ų
    {0x0174, 0x0175, "w"},  // ŵ
    {0x0176, 0x0178, "y"},  // ŷ
    {0x0179, 0x017E, "z"},  // ź ż ž
    {0x017F, 0x017F, "s"},  // long s
    {0x0218, 0x0219, "s"},  // ș
    {0x021A, 0x021B, "t"},  // ț
}};

bool is_combining_accent(char32_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

void append_folded(std::string& out, char32_t letter) {
    for (const Base& entry : BASES) {
        if (letter < entry.first) {
            break;
        }
        if (letter <= entry.last) {
            out += entry.base;
            return;
        }
    }
    utf8::append(out, letter);
}

} // namespace

std::string plain(std::string_view text) {
    return text_case::fold_letters(text, [](std::string& out, char32_t letter) {
        if (!is_combining_accent(letter)) {
            append_folded(out, letter);
        }
    });
}

std::string merged(std::string_view plain_key) {
    std::string out;
    out.reserve(plain_key.size());
    char previous = 0;
    for (const char c : plain_key) {
        if (!(c == 'e' && (previous == 'a' || previous == 'o' || previous == 'u'))) {
            out += c;
        }
        previous = c;
    }
    return out;
}

} // namespace search_key
