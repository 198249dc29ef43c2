#include "core/billing.h"

#include <cctype>
#include <limits>

namespace billing {

namespace {
constexpr Cents LARGEST = std::numeric_limits<Cents>::max();

Cents multiply(Cents value, Cents factor) {
    if (factor != 0 && value > LARGEST / factor) {
        throw AmountTooLarge();
    }
    return value * factor;
}
} // namespace

bool in_range(Cents cents) {
    return cents >= 0 && cents <= LARGEST_CENTS;
}

AmountTooLarge::AmountTooLarge()
    : std::overflow_error("Der Betrag ist zu gross, um ihn zu berechnen. Bitte die Dauer der "
                          "Sitzungen und den Stundensatz prüfen.") {}

std::int64_t billable_minutes(std::optional<std::int64_t> seconds, const Rules& rules) {
    if (!seconds || *seconds <= 0) {
        return 0;
    }
    const std::int64_t step_seconds =
        std::int64_t{rules.step_minutes > 0 ? rules.step_minutes : 1} * 60;
    // Every started step counts, without adding a step to the seconds first.
    const std::int64_t steps = *seconds / step_seconds + (*seconds % step_seconds != 0 ? 1 : 0);
    const std::int64_t minutes = steps * (step_seconds / 60);
    return minutes < rules.minimum_minutes ? rules.minimum_minutes : minutes;
}

Cents amount(std::int64_t minutes, Cents hourly_rate) {
    if (minutes < 0 || !in_range(hourly_rate)) {
        throw std::invalid_argument("Ungültige Minuten oder ungültiger Stundensatz");
    }
    // Whole hours and the remaining minutes apart, so that only a true overflow fails.
    const Cents whole_hours = multiply(minutes / 60, hourly_rate);
    return add(whole_hours, (minutes % 60 * hourly_rate + 30) / 60);
}

Cents add(Cents sum, Cents cents) {
    if ((cents > 0 && sum > LARGEST - cents) ||
        (cents < 0 && sum < std::numeric_limits<Cents>::min() - cents)) {
        throw AmountTooLarge();
    }
    return sum + cents;
}

std::string format_cents(Cents cents) {
    // The magnitude as unsigned, so that even the smallest value has one.
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2) {
        fraction.insert(0, 1, '0');
    }
    return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

std::string format_amount(Cents cents) {
    std::string text = format_cents(cents);
    const std::size_t first_digit = cents < 0 ? 1 : 0;
    for (std::size_t at = text.size() - 3; at > first_digit + 3; at -= 3) {
        text.insert(at - 3, 1, '\'');
    }
    return text;
}

std::optional<Cents> parse_cents(const std::string& text) {
    Cents whole = 0;
    size_t index = 0;
    for (; index < text.size() && std::isdigit(static_cast<unsigned char>(text[index])); ++index) {
        whole = whole * 10 + (text[index] - '0');
        if (whole * 100 > LARGEST_CENTS) {
            return std::nullopt;
        }
    }
    if (index == 0) {
        return std::nullopt;
    }
    Cents fraction = 0;
    if (index < text.size()) {
        if (text[index] != '.' && text[index] != ',') {
            return std::nullopt;
        }
        const std::string decimals = text.substr(index + 1);
        if (decimals.empty() || decimals.size() > 2) {
            return std::nullopt;
        }
        for (char digit : decimals) {
            if (!std::isdigit(static_cast<unsigned char>(digit))) {
                return std::nullopt;
            }
        }
        fraction = std::stoll(decimals) * (decimals.size() == 1 ? 10 : 1);
    }
    const Cents cents = whole * 100 + fraction;
    return in_range(cents) ? std::optional(cents) : std::nullopt;
}

} // namespace billing
