#include "core/connectors/connectors.h"
#include "core/text.h"

#include <limits>

namespace connectors {

std::string _clean_id(const std::string& address) {
    return std::string(text::trimmed(text::without_spaces(address)));
}

std::pair<std::string, std::optional<long long>>
_split_host(const std::string& address, std::optional<long long> default_port) {
    std::string target(text::trimmed(address));
    const size_t colon = target.find(':');
    if (colon == std::string::npos || target.find(':', colon + 1) != std::string::npos) {
        return {target, default_port};
    }
    const std::string_view port(target.data() + colon + 1, target.size() - colon - 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
        return {target, default_port};
    }
    // No range check on ports; a number too large for the type stays too large instead of
    // wrapping round to some valid port.
    constexpr long long largest = std::numeric_limits<long long>::max();
    long long value = 0;
    for (const char digit : port) {
        const int next = digit - '0';
        value = value > (largest - next) / 10 ? largest : value * 10 + next;
    }
    target.resize(colon);
    return {target, value};
}

} // namespace connectors
