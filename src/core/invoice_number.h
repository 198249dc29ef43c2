// Invoice numbers from a pattern: "{JJJJ}" is the year, "{N}", "{NN}", ... the count of the
// year's invoices with at least as many digits as N's; any other text is kept as it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace billing {

inline constexpr std::string_view DEFAULT_NUMBER_PATTERN = "{JJJJ}-{NNNN}";
// In letters.
inline constexpr std::size_t LONGEST_NUMBER_PATTERN = 40;

// What is wrong with a pattern, as told to the user; nothing for a usable one.
std::optional<std::string> number_pattern_problem(std::string_view pattern);

// Whether the count starts again with every year: only when the number shows the year, else
// numbers of two years would be the same.
bool counts_per_year(std::string_view pattern);

// The number of the invoice at `sequence` in `year`; a count beyond the digits gets more.
// Throws std::invalid_argument with the problem for an unusable pattern.
std::string invoice_number(std::string_view pattern, int year, std::int64_t sequence);

} // namespace billing
