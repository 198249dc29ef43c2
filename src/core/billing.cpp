#include "core/billing.h"

#include <cctype>

namespace billing {

namespace {
constexpr Cents LARGEST_CENTS = 10'000'000'00;
}

int billable_minutes(std::optional<std::int64_t> seconds, const Rules& rules) {
    if (!seconds || *seconds <= 0) {
        return 0;
    }
    const std::int64_t step_seconds =
        std::int64_t{rules.step_minutes > 0 ? rules.step_minutes : 1} * 60;
    const std::int64_t steps = (*seconds + step_seconds - 1) / step_seconds;
    const std::int64_t minutes = steps * (step_seconds / 60);
    return static_cast<int>(minutes < rules.minimum_minutes ? rules.minimum_minutes : minutes);
}

Cents amount(int minutes, Cents hourly_rate) {
    return (Cents{minutes} * hourly_rate + 30) / 60;
}

std::string format_cents(Cents cents) {
    std::string fraction = std::to_string(cents % 100);
    if (fraction.size() < 2) {
        fraction.insert(0, 1, '0');
    }
    return std::to_string(cents / 100) + "." + fraction;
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
    return whole * 100 + fraction;
}

} // namespace billing
