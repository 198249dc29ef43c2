// A VAT rate as people type and read it, in percent with at most two decimals: "8.1" is 810
// basis points.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace billing {

// "8.1", "7.7", "20", "2.55".
std::string format_vat_rate(int basis_points);

// Reads "8.1", "8,1", "8.10" or "8.1 %"; nothing for anything else or a rate above 100 %.
std::optional<int> parse_vat_rate(std::string_view typed);

} // namespace billing
