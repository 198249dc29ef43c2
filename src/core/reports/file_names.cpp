#include "core/reports/file_names.h"

#include "core/text_case.h"
#include "core/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>

namespace reports {

namespace {
constexpr std::size_t MAX_CHARACTERS = 50;
constexpr std::string_view REFUSED = "<>:\"/\\|?*";
constexpr std::string_view AT_ENDS = ". -";
// The names Windows keeps for devices, in any case, also before an extension.
constexpr std::array<std::string_view, 28> DEVICES = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6",
    "com7", "com8", "com9", "com¹", "com²", "com³", "lpt1", "lpt2", "lpt3", "lpt4",
    "lpt5", "lpt6", "lpt7", "lpt8", "lpt9", "lpt¹", "lpt²", "lpt³"};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view without_ends(std::string_view text) {
    const std::size_t first = text.find_first_not_of(AT_ENDS);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(AT_ENDS) - first + 1);
}

// The length of the name's part before its first dot when that part is a device's name.
std::optional<std::size_t> device_stem(std::string_view name) {
    const std::size_t length = std::min(name.find('.'), name.size());
    const std::string stem = text_case::to_lower(name.substr(0, length));
    if (std::find(DEVICES.begin(), DEVICES.end(), stem) == DEVICES.end()) {
        return std::nullopt;
    }
    return length;
}

std::optional<std::chrono::year_month_day> parsed(std::string_view iso) {
    int parts[3] = {};
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') {
        return std::nullopt;
    }
    const std::string_view fields[3] = {iso.substr(0, 4), iso.substr(5, 2), iso.substr(8, 2)};
    for (int i = 0; i < 3; ++i) {
        const auto [end, error] =
            std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), parts[i]);
        if (error != std::errc() || end != fields[i].data() + fields[i].size()) {
            return std::nullopt;
        }
    }
    const std::chrono::year_month_day day{std::chrono::year(parts[0]),
                                          std::chrono::month(unsigned(parts[1])),
                                          std::chrono::day(unsigned(parts[2]))};
    return day.ok() ? std::optional(day) : std::nullopt;
}
} // namespace

std::string file_safe(std::string_view text) {
    std::string kept;
    std::size_t characters = 0;
    bool blank_pending = false;
    for (std::size_t at = 0; at < text.size() && characters < MAX_CHARACTERS;) {
        const std::size_t length = std::max<std::size_t>(1, utf8::sequence_length(text, at));
        const char c = text[at];
        if (utf8::sequence_length(text, at) == 0) {
            // Not UTF-8: no name can hold it.
        } else if (is_blank(c)) {
            blank_pending = !kept.empty();
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F &&
                   REFUSED.find(c) == std::string_view::npos) {
            if (blank_pending) {
                kept.push_back('-');
                ++characters;
                blank_pending = false;
            }
            if (characters < MAX_CHARACTERS) {
                kept.append(text.substr(at, length));
                ++characters;
            }
        }
        at += length;
    }
    std::string safe(without_ends(kept));
    if (const std::optional<std::size_t> stem = device_stem(safe)) {
        safe.insert(*stem, "_");
    }
    return safe;
}

std::string range_part(std::string_view from, std::string_view to) {
    const std::optional<std::chrono::year_month_day> first = parsed(from);
    const std::optional<std::chrono::year_month_day> last = parsed(to);
    if (first && last && first->day() == std::chrono::day(1) && first->year() == last->year()) {
        const std::chrono::year_month_day month_end{first->year() / first->month() /
                                                    std::chrono::last};
        if (first->month() == std::chrono::January && *last == first->year() / 12 / 31) {
            return std::string(from.substr(0, 4));
        }
        if (*last == month_end) {
            return std::string(from.substr(0, 7));
        }
    }
    return std::string(from) + "_" + std::string(to);
}

std::string proposed_file_name(std::string_view prefix, const std::optional<std::string>& customer,
                               std::string_view from, std::string_view to,
                               std::string_view extension) {
    std::string whose = customer ? file_safe(*customer) : std::string();
    if (whose.empty()) {
        whose = "alle";
    }
    return std::string(prefix) + "_" + whose + "_" + range_part(from, to) + "." +
           std::string(extension);
}

} // namespace reports
