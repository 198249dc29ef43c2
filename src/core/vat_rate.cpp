#include "core/vat_rate.h"

#include "core/invoice_amounts.h"
#include "core/text.h"

namespace billing {

std::string format_vat_rate(int basis_points) {
    std::string text = std::to_string(basis_points / 100);
    const int hundredths = basis_points % 100;
    if (hundredths != 0) {
        text += '.';
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0) {
            text += static_cast<char>('0' + hundredths % 10);
        }
    }
    return text;
}

std::optional<int> parse_vat_rate(std::string_view typed) {
    std::string_view text = text::trimmed(typed);
    if (text.ends_with('%')) {
        text = text::trimmed(text.substr(0, text.size() - 1));
    }
    int whole = 0;
    int hundredths = 0;
    int whole_digits = 0;
    int decimals = 0;
    bool point = false;
    for (const char c : text) {
        if ((c == '.' || c == ',') && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && !point && whole_digits < 3) {
            whole = whole * 10 + (c - '0');
            ++whole_digits;
        } else if (c >= '0' && c <= '9' && point && decimals < 2) {
            hundredths += (c - '0') * (decimals == 0 ? 10 : 1);
            ++decimals;
        } else {
            return std::nullopt;
        }
    }
    const int rate = whole * 100 + hundredths;
    if (whole_digits == 0 || (point && decimals == 0) || rate > LARGEST_VAT_RATE) {
        return std::nullopt;
    }
    return rate;
}

} // namespace billing
