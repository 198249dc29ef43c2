// Long codes (IBANs, references) as people type and read them: with blanks and small letters,
// and in blocks separated by blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace payment {

// Without blanks and in capitals, the form that is checked and stored:
// "ch93 0076 2011 6238 5295 7" -> "CH9300762011623852957".
std::string compact(std::string_view typed);

// "CH9300762011623852957" in blocks of 4: "CH93 0076 2011 6238 5295 7".
std::string in_blocks(std::string_view code, std::size_t size);

// The same with the blocks counted from the right, the short one first:
// "210000000003139471430009017" in blocks of 5: "21 00000 00003 13947 14300 09017".
std::string in_blocks_from_right(std::string_view code, std::size_t size);

} // namespace payment
