#include "core/connectors/quick_target.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/connectors.h"
#include "core/connectors/ssh_command.h"
#include "core/text.h"
#include "core/text_case.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace connectors {

namespace {

constexpr std::array<std::string_view, 3> ID_KINDS = {"anydesk", "teamviewer", "rustdesk"};
constexpr std::array<std::string_view, 4> HOST_KINDS = {"rdp", "ssh", "vnc", "web"};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The pieces of the text between the separators; empty pieces included.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> found;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        found.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return found;
        }
        start = end + 1;
    }
}

template <typename Test> bool all_of(std::string_view text, Test test) {
    return std::all_of(text.begin(), text.end(), test);
}

// 9 or 10 digits, with blanks between them.
bool is_remote_id(std::string_view text) {
    const auto digits = std::count_if(text.begin(), text.end(), is_digit);
    return (digits == 9 || digits == 10) &&
           all_of(text, [](char c) { return is_digit(c) || c == ' '; });
}

bool is_port(std::string_view text) {
    return !text.empty() && text.size() <= 5 && all_of(text, is_digit) &&
           std::stoi(std::string(text)) <= 65535;
}

bool is_ipv4(std::string_view text) {
    const std::vector<std::string_view> parts = pieces(text, '.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
               return !part.empty() && part.size() <= 3 && all_of(part, is_digit) &&
                      std::stoi(std::string(part)) <= 255;
           });
}

// Groups of up to four hex digits; eight of them, or fewer around one "::".
bool is_ipv6(std::string_view text) {
    const size_t gap = text.find("::");
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) {
        return false;
    }
    const auto groups_of = [](std::string_view side) {
        return side.empty() ? std::vector<std::string_view>() : pieces(side, ':');
    };
    const auto valid = [](const std::vector<std::string_view>& groups) {
        return std::all_of(groups.begin(), groups.end(), [](std::string_view group) {
            return !group.empty() && group.size() <= 4 && all_of(group, is_hex_digit);
        });
    };
    if (gap == std::string_view::npos) {
        const std::vector<std::string_view> groups = groups_of(text);
        return groups.size() == 8 && valid(groups);
    }
    const std::vector<std::string_view> before = groups_of(text.substr(0, gap));
    const std::vector<std::string_view> after = groups_of(text.substr(gap + 2));
    return before.size() + after.size() <= 7 && valid(before) && valid(after);
}

// Labels of letters, digits and inner hyphens, joined by dots, with a letter somewhere and a
// dot or a digit: "srv01", "pc-7", "nas.firma.local", but not "Hans".
bool is_host_name(std::string_view text) {
    const std::vector<std::string_view> labels = pieces(text, '.');
    const bool labels_valid = std::all_of(labels.begin(), labels.end(), [](std::string_view label) {
        return !label.empty() && label.size() <= 63 && label.front() != '-' &&
               label.back() != '-' &&
               all_of(label, [](char c) { return is_letter(c) || is_digit(c) || c == '-'; });
    });
    return labels_valid && std::any_of(text.begin(), text.end(), is_letter) &&
           (labels.size() > 1 || std::any_of(text.begin(), text.end(), is_digit));
}

// A host name or an IP address, with an optional ":port"; an IPv6 address with a port in
// brackets.
bool is_host_address(std::string_view text) {
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || !is_ipv6(text.substr(1, close - 1))) {
            return false;
        }
        const std::string_view rest = text.substr(close + 1);
        return rest.empty() || (rest.front() == ':' && is_port(rest.substr(1)));
    }
    if (is_ipv6(text)) {
        return true;
    }
    const size_t colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    return (is_ipv4(host) || is_host_name(host)) &&
           (colon == std::string_view::npos || is_port(text.substr(colon + 1)));
}

bool is_web_url(std::string_view text) {
    const std::string lower = text_case::to_lower(text.substr(0, 8));
    const size_t after = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
    return after > 0 && text.size() > after &&
           all_of(text, [](char c) { return c > ' ' && c < 0x7F; });
}

// Whether the kind's launcher would take the address: the same checks it makes before it
// starts anything, for either of its ways (its program or the link to its handler).
bool launcher_takes(std::string_view kind, const std::string& address) {
    const auto none = [](std::initializer_list<std::optional<std::string>> problems) {
        return std::all_of(problems.begin(), problems.end(),
                           [](const std::optional<std::string>& problem) { return !problem; });
    };
    if (kind == "anydesk" || kind == "teamviewer" || kind == "rustdesk") {
        const std::string id = _clean_id(address);
        return none({command_line_problem(id), option_like_problem(id), uri_id_problem(id)});
    }
    if (kind == "rdp") {
        return none({rdp_address_problem(address)});
    }
    if (kind == "ssh") {
        try {
            ssh_command(address, {}, std::nullopt);
            return true;
        } catch (const RefusedInput&) {
            return false;
        }
    }
    if (kind == "vnc") {
        return none({command_line_problem(address), option_like_problem(address),
                     uri_host_problem(address)});
    }
    const std::string url =
        address.find("://") == std::string::npos ? "https://" + address : address;
    return none({web_address_problem(url)});
}

template <size_t N>
std::optional<QuickTarget> target_of(std::string address,
                                     const std::array<std::string_view, N>& kinds) {
    QuickTarget target{std::move(address), {}};
    std::copy_if(kinds.begin(), kinds.end(), std::back_inserter(target.kinds),
                 [&](std::string_view kind) { return launcher_takes(kind, target.address); });
    if (target.kinds.empty()) {
        return std::nullopt;
    }
    return target;
}

} // namespace

std::optional<QuickTarget> quick_target(std::string_view typed) {
    std::string address(text::trimmed(typed));
    if (is_remote_id(address)) {
        return target_of(std::move(address), ID_KINDS);
    }
    if (is_web_url(address)) {
        return target_of(std::move(address), std::array<std::string_view, 1>{"web"});
    }
    if (is_host_address(address)) {
        return target_of(std::move(address), HOST_KINDS);
    }
    return std::nullopt;
}

} // namespace connectors
