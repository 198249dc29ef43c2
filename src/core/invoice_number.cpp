#include "core/invoice_number.h"

#include <algorithm>
#include <stdexcept>
#include <variant>
#include <vector>

namespace billing {

namespace {

constexpr std::string_view YEAR = "JJJJ";

struct Year {};
struct Counter {
    std::size_t digits = 0;
};
using Piece = std::variant<std::string, Year, Counter>;

struct Parsed {
    std::vector<Piece> pieces;
    std::optional<std::string> problem;
};

bool is_counter(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c == 'N'; });
}

// Letters, not bytes: every byte of UTF-8 but the continuing ones begins one.
std::size_t letters_in(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

Parsed parse(std::string_view pattern) {
    Parsed parsed;
    if (letters_in(pattern) > LONGEST_NUMBER_PATTERN) {
        parsed.problem = "Das Nummernmuster ist zu lang: höchstens " +
                         std::to_string(LONGEST_NUMBER_PATTERN) + " Zeichen.";
        return parsed;
    }
    int counters = 0;
    std::string literal;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const std::size_t close = pattern[at] == '{' ? pattern.find('}', at) : std::string::npos;
        if (close == std::string::npos) {
            literal += pattern[at];
            continue;
        }
        const std::string_view name = pattern.substr(at + 1, close - at - 1);
        if (name != YEAR && !is_counter(name)) {
            parsed.problem = "Das Nummernmuster enthält den unbekannten Platzhalter „{" +
                             std::string(name) +
                             "}“. Es gibt {JJJJ} für das Jahr und {N}, {NN}, {NNN} … für den "
                             "Zähler.";
            return parsed;
        }
        if (!literal.empty()) {
            parsed.pieces.emplace_back(std::move(literal));
            literal.clear();
        }
        if (name == YEAR) {
            parsed.pieces.emplace_back(Year{});
        } else {
            ++counters;
            parsed.pieces.emplace_back(Counter{name.size()});
        }
        at = close;
    }
    if (!literal.empty()) {
        parsed.pieces.emplace_back(std::move(literal));
    }
    if (counters == 0) {
        parsed.problem = "Das Nummernmuster braucht einen Zähler, zum Beispiel {NNNN}, damit jede "
                         "Rechnung eine eigene Nummer bekommt.";
    } else if (counters > 1) {
        parsed.problem = "Das Nummernmuster darf nur einen Zähler enthalten.";
    }
    return parsed;
}

std::string padded(std::int64_t value, std::size_t digits) {
    std::string text = std::to_string(value);
    if (text.size() < digits) {
        text.insert(0, digits - text.size(), '0');
    }
    return text;
}

} // namespace

std::optional<std::string> number_pattern_problem(std::string_view pattern) {
    return parse(pattern).problem;
}

bool counts_per_year(std::string_view pattern) {
    const Parsed parsed = parse(pattern);
    return std::any_of(parsed.pieces.begin(), parsed.pieces.end(),
                       [](const Piece& piece) { return std::holds_alternative<Year>(piece); });
}

std::string invoice_number(std::string_view pattern, int year, std::int64_t sequence) {
    const Parsed parsed = parse(pattern);
    if (parsed.problem) {
        throw std::invalid_argument(*parsed.problem);
    }
    std::string number;
    for (const Piece& piece : parsed.pieces) {
        if (const auto* text = std::get_if<std::string>(&piece)) {
            number += *text;
        } else if (std::holds_alternative<Year>(piece)) {
            number += padded(year, YEAR.size());
        } else {
            number += padded(sequence, std::get<Counter>(piece).digits);
        }
    }
    return number;
}

} // namespace billing
