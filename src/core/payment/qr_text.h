// The texts a Swiss QR code may carry: the Latin character set of the Swiss Payment Standards
// (Basic Latin, Latin-1 Supplement and Latin Extended-A without control characters, the
// Romanian Ș ș Ț ț and the euro sign), counted in characters, not bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace payment {

// Whether the character is in that set.
bool is_qr_character(char32_t c);

// The characters of valid UTF-8 text.
std::size_t character_count(std::string_view text);

// Why the text cannot stand in a field of at most `longest` characters, in German, `field`
// naming it with its article ("Der Name des Zahlungsempfängers"): not UTF-8, a character
// outside the set (named, so that it can be found), or too long. Empty when it can.
std::string qr_text_problem(std::string_view text, std::size_t longest, std::string_view field);

} // namespace payment
