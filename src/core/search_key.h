// The forms in which the customer search compares texts and the customer list sorts names, as
// German readers expect: without case and accents, umlauts as their base letter.
#pragma once

#include <string>
#include <string_view>

namespace search_key {

// Lower case without diacritics, ß as ss: "Ärztehaus" gives "arztehaus", "Weiß" "weiss",
// "Hôtel" "hotel". Letters without a Latin base (Greek, Cyrillic) are lower-cased only;
// combining accents are dropped; bytes that are not valid UTF-8 stay as they are.
std::string plain(std::string_view text);

// A plain key with the e of every "ae", "oe" and "ue" dropped, so that "Mueller", "Muller" and
// "Müller" all give "muller".
std::string merged(std::string_view plain_key);

} // namespace search_key
