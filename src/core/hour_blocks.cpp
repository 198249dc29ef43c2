#include "core/hour_blocks.h"

#include "core/reports/report.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <tuple>

namespace hour_blocks {

namespace {

bool all_digits(const std::string& text) {
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// The minutes of "H", "H.d", "H.dd" or "H:MM"; nothing for any other text or a part of a minute.
std::optional<std::int64_t> minutes_of(const std::string& text) {
    const std::size_t mark = text.find_first_of(".,:");
    const std::string whole = text.substr(0, mark);
    if (!all_digits(whole)) {
        return std::nullopt;
    }
    const std::int64_t hours = std::stoll(whole);
    if (mark == std::string::npos) {
        return hours * 60;
    }
    const std::string part = text.substr(mark + 1);
    if (!all_digits(part) || part.size() > 2) {
        return std::nullopt;
    }
    if (text[mark] == ':') {
        const std::int64_t minutes = std::stoll(part);
        return part.size() == 2 && minutes < 60 ? std::optional(hours * 60 + minutes)
                                                : std::nullopt;
    }
    const std::int64_t hundredths = std::stoll(part) * (part.size() == 1 ? 10 : 1);
    if (hundredths * 60 % 100 != 0) {
        return std::nullopt;
    }
    return hours * 60 + hundredths * 60 / 100;
}

} // namespace

bool covers(const db::HourBlock& block, const std::string& day) {
    return block.start <= day && (!block.end || day <= *block.end);
}

Drawdown draw_down(const std::vector<db::HourBlock>& blocks,
                   const std::vector<CallMinutes>& calls) {
    Drawdown drawn;
    drawn.balances.reserve(blocks.size());
    for (const db::HourBlock& block : blocks) {
        drawn.balances.push_back(block.minutes);
    }
    std::vector<std::size_t> oldest_first(blocks.size());
    std::iota(oldest_first.begin(), oldest_first.end(), std::size_t{0});
    std::sort(oldest_first.begin(), oldest_first.end(), [&](std::size_t one, std::size_t other) {
        return std::tie(blocks[one].start, blocks[one].id) <
               std::tie(blocks[other].start, blocks[other].id);
    });
    drawn.calls.reserve(calls.size());
    for (const CallMinutes& call : calls) {
        CallDraw draw;
        std::int64_t open = std::max<std::int64_t>(call.minutes, 0);
        for (const std::size_t index : oldest_first) {
            std::int64_t& balance = drawn.balances[index];
            if (open == 0) {
                break;
            }
            if (balance <= 0 || !covers(blocks[index], call.day)) {
                continue;
            }
            const std::int64_t taken = std::min(open, balance);
            balance -= taken;
            open -= taken;
            draw.shares.push_back({index, taken});
            draw.from_blocks += taken;
        }
        draw.at_rate = open;
        drawn.calls.push_back(std::move(draw));
    }
    return drawn;
}

std::optional<std::int64_t> left_on(const std::vector<db::HourBlock>& blocks,
                                    const std::vector<std::int64_t>& balances,
                                    const std::string& day) {
    std::optional<std::int64_t> left;
    for (std::size_t index = 0; index < blocks.size() && index < balances.size(); ++index) {
        const db::HourBlock& block = blocks[index];
        if (!block.end || day <= *block.end) {
            left = left.value_or(0) + balances[index];
        }
    }
    return left;
}

std::string left_text(std::int64_t minutes) {
    if (minutes <= 0) {
        return "Kontingent aufgebraucht";
    }
    return "Kontingent: " + reports::duration_text(minutes) + " übrig";
}

bool is_low(std::int64_t minutes) {
    return minutes < 60;
}

std::optional<std::int64_t> parse_hours(const std::string& text) {
    const std::optional<std::int64_t> minutes = minutes_of(text);
    if (!minutes || *minutes <= 0 || *minutes > LARGEST_HOURS * 60) {
        return std::nullopt;
    }
    return minutes;
}

std::string hours_text(std::int64_t minutes) {
    const std::string hours = std::to_string(minutes / 60);
    const std::int64_t rest = minutes % 60;
    if (rest == 0) {
        return hours;
    }
    if (rest * 100 % 60 != 0) {
        return hours + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
    }
    const std::int64_t hundredths = rest * 100 / 60;
    return hours + "." +
           (hundredths % 10 == 0 ? std::to_string(hundredths / 10)
                                 : (hundredths < 10 ? "0" : "") + std::to_string(hundredths));
}

} // namespace hour_blocks
