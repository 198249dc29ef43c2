// International bank account numbers (ISO 13616): the form people type, the check of country,
// length and check digits, the blocks of four people read, and the QR-IBAN of Swiss QR-bills.
#pragma once

#include <string>
#include <string_view>

namespace payment {

// Without blanks and in capitals: "ch93 0076 2011 6238 5295 7" -> "CH9300762011623852957".
std::string normalised_iban(std::string_view typed);

// Why the typed IBAN is none (a German sentence naming it); empty when it is valid. Known are
// the countries of the SEPA area, each with its own length.
std::string iban_problem(std::string_view typed);

// A normalised IBAN in blocks of four: "CH93 0076 2011 6238 5295 7".
std::string formatted_iban(std::string_view iban);

// Whether the typed IBAN is a valid Swiss or Liechtenstein one whose institution number
// (positions 5 to 9) lies between 30000 and 31999: the account of QR references.
bool is_qr_iban(std::string_view typed);

} // namespace payment
