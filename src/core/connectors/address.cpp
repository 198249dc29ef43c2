#include "core/connectors/address.h"

#include "core/connectors/connectors.h"

#include <limits>

namespace connectors {

namespace {
bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

std::string trimmed(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_white_space(text[begin])) {
        ++begin;
    }
    while (end > begin && is_white_space(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string _clean_id(const std::string& address) {
    std::string without_spaces;
    for (const char c : address) {
        if (c != ' ') {
            without_spaces += c;
        }
    }
    return trimmed(without_spaces);
}

std::pair<std::string, std::optional<long long>>
_split_host(const std::string& address, std::optional<long long> default_port) {
    std::string text = trimmed(address);
    const size_t colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        return {text, default_port};
    }
    const std::string_view port(text.data() + colon + 1, text.size() - colon - 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
        return {text, default_port};
    }
    // No range check on ports; a number too large for the type stays too large instead of
    // wrapping round to some valid port.
    constexpr long long largest = std::numeric_limits<long long>::max();
    long long value = 0;
    for (const char digit : port) {
        const int next = digit - '0';
        value = value > (largest - next) / 10 ? largest : value * 10 + next;
    }
    text.resize(colon);
    return {text, value};
}

} // namespace connectors
