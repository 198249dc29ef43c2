#include "core/text_case.h"

#include "core/utf8.h"

#include <array>
#include <cstdint>

namespace text_case {

namespace {

// A block of upper-case letters. Either every code point of [first, last] is a capital whose
// small letter lies offset above it, or (alternating) the capitals are first, first + 2, ...
// and each one's small letter follows it directly.
struct CaseRange {
    char32_t first;
    char32_t last;
    char32_t offset;
    bool alternating;
};

constexpr std::array<CaseRange, 23> CASE_RANGES{{
    {U'A', U'Z', 32, false},     // A–Z
    {0x00C0, 0x00D6, 32, false}, // À–Ö
    {0x00D8, 0x00DE, 32, false}, // Ø–Þ
    {0x0100, 0x012E, 1, true},   // Ā–Į
    {0x0132, 0x0136, 1, true},   // Ĳ–Ķ
    {0x0139, 0x0147, 1, true},   // Ĺ–Ň
    {0x014A, 0x0176, 1, true},   // Ŋ–Ŷ
    {0x0179, 0x017D, 1, true},   // Ź–Ž
    {0x01CD, 0x01DB, 1, true},   // Ǎ–Ǜ
    {0x01DE, 0x01EE, 1, true},   // Ǟ–Ǯ
    {0x01F8, 0x021E, 1, true},   // Ǹ–Ȟ
    {0x0222, 0x0232, 1, true},   // Ȣ–Ȳ
    {0x0246, 0x024E, 1, true},   // Ɇ–Ɏ
    {0x0391, 0x03A1, 32, false}, // Α–Ρ
    {0x03A3, 0x03AB, 32, false}, // Σ–Ϋ
    {0x0400, 0x040F, 80, false}, // Ѐ–Џ
    {0x0410, 0x042F, 32, false}, // А–Я
    {0x0460, 0x0480, 1, true},   // Ѡ–Ҁ
    {0x048A, 0x04BE, 1, true},   // Ҋ–Ҿ
    {0x04C1, 0x04CD, 1, true},   // Ӂ–Ӎ
    {0x04D0, 0x052E, 1, true},   // Ӑ–Ԯ
    {0x1E00, 0x1E94, 1, true},   // Ḁ–Ẕ
    {0x1EA0, 0x1EFE, 1, true},   // Ạ–Ỿ
}};

} // namespace

char32_t lower_letter(char32_t c) {
    switch (c) {
    case 0x0130: // capital I with dot above
        return U'i';
    case 0x0178: // capital Y with diaeresis
        return 0x00FF;
    case 0x01C4: // the digraphs DŽ, LJ, NJ and DZ, capital and title case
    case 0x01C5:
        return 0x01C6;
    case 0x01C7:
    case 0x01C8:
        return 0x01C9;
    case 0x01CA:
    case 0x01CB:
        return 0x01CC;
    case 0x01F1:
    case 0x01F2:
        return 0x01F3;
    case 0x1E9E: // capital sharp s
        return 0x00DF;
    default:
        break;
    }
    for (const CaseRange& range : CASE_RANGES) {
        if (c < range.first || c > range.last) {
            continue;
        }
        if (range.alternating && (c - range.first) % 2 != 0) {
            return c;
        }
        return c + range.offset;
    }
    return c;
}

std::string to_lower(std::string_view text) {
    return fold_letters(text, [](std::string& out, char32_t letter) { utf8::append(out, letter); });
}

} // namespace text_case
