// The names that the save dialogs propose: what is saved, whose sessions, and which range,
// as in "abrechnung_Muster-AG_2026-12.pdf".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reports {

// The text as part of a file name on Windows and elsewhere: blanks become "-", the characters
// Windows refuses in names (<>:"/\|?* and control characters) go, as do dots, blanks and
// dashes at its ends; at most 50 characters; a device name such as "CON" or "NUL.txt" gets a
// "_" before its extension.
// Nothing left gives the empty text.
std::string file_safe(std::string_view text);

// The range of ISO dates ("2026-12-01"): "2026-12" for a whole month, "2026" for a whole year,
// else "2026-12-01_2026-12-15".
std::string range_part(std::string_view from, std::string_view to);

// "{prefix}_{customer}_{range}.{extension}", the customer made file-safe, "alle" without one
// (or when nothing of the name is left).
std::string proposed_file_name(std::string_view prefix, const std::optional<std::string>& customer,
                               std::string_view from, std::string_view to,
                               std::string_view extension);

} // namespace reports
