// The ISO 7064 MOD 97-10 check that IBANs (ISO 13616) and creditor references (ISO 11649)
// share: letters count as 10 (A) to 35 (Z), the first four characters move to the end.
#pragma once

#include <string_view>

namespace payment {

// The remainder by 97 of the number that these digits and capital letters spell.
int mod97(std::string_view alphanumerics);

// Whether the code, its four leading characters moved to the end, leaves the remainder 1.
bool mod97_holds(std::string_view code);

// The two check digits that make `mod97_holds` true for prefix + digits + body, where prefix
// is two letters ("CH", "RF").
int mod97_check_digits(std::string_view prefix, std::string_view body);

} // namespace payment
