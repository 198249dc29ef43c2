#include "core/connectors/argument_policy.h"

#include "core/connectors/connectors.h"
#include "core/text_case.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdio>

namespace connectors {

namespace {

const std::string REFUSED_CHARACTER = "Ungültiges Zeichen in Adresse oder Benutzername: ";

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_control(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool is_printable_ascii(char c) {
    return c >= ' ' && c < 0x7F;
}

// The character at text[at] as the user can read it in a message.
std::string shown(std::string_view text, size_t at) {
    const char c = text[at];
    if (c == ' ') {
        return "Leerzeichen";
    }
    if (c == '\t') {
        return "Tabulator";
    }
    if (c == '\r' || c == '\n') {
        return "Zeilenumbruch";
    }
    if (is_control(c)) {
        return "Steuerzeichen";
    }
    const size_t length = utf8::sequence_length(text, at);
    if (length == 0) {
        return "ungültiges UTF-8";
    }
    if (length == 1) {
        return std::string(1, c);
    }
    // With its code point, since a look-alike or a blank of its own cannot be told by its look.
    unsigned long code = static_cast<unsigned char>(c) & (0x7FU >> length);
    for (size_t i = 1; i < length; ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
    }
    char number[16];
    std::snprintf(number, sizeof number, " (U+%04lX)", code);
    return std::string(text.substr(at, length)) + number;
}

template <typename Allowed>
std::optional<std::string> first_refused(std::string_view text, Allowed allowed) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (!allowed(text[at])) {
            return REFUSED_CHARACTER + shown(text, at);
        }
    }
    return std::nullopt;
}

// Letters, digits and the given signs only.
std::optional<std::string> first_refused_beyond(std::string_view text, std::string_view signs) {
    return first_refused(
        text, [&](char c) { return is_ascii_alnum(c) || signs.find(c) != std::string_view::npos; });
}

template <typename Allowed> bool all_of(std::string_view text, Allowed allowed) {
    return std::all_of(text.begin(), text.end(), allowed);
}

bool is_port(std::string_view text) {
    return !text.empty() && all_of(text, is_digit);
}

bool is_ipv6(std::string_view text) {
    return std::count(text.begin(), text.end(), ':') >= 2 &&
           all_of(text, [](char c) { return is_hex_digit(c) || c == ':' || c == '.'; });
}

// Host names and IPv4 addresses: letters, digits, dots, hyphens and underscores, beginning
// with a letter or digit.
bool is_host_name(std::string_view text) {
    return !text.empty() && is_ascii_alnum(text.front()) && all_of(text, [](char c) {
        return is_ascii_alnum(c) || c == '.' || c == '-' || c == '_';
    });
}

bool is_rdp_address(std::string_view address) {
    if (!address.empty() && address.front() == '[') {
        const size_t close = address.find(']');
        if (close == std::string_view::npos || !is_ipv6(address.substr(1, close - 1))) {
            return false;
        }
        const std::string_view rest = address.substr(close + 1);
        return rest.empty() || (rest.front() == ':' && is_port(rest.substr(1)));
    }
    if (is_ipv6(address)) {
        return true;
    }
    const size_t colon = address.find(':');
    return is_host_name(address.substr(0, colon)) &&
           (colon == std::string_view::npos || is_port(address.substr(colon + 1)));
}

} // namespace

std::optional<std::string> command_line_problem(std::string_view text) {
    return first_refused(text, is_printable_ascii);
}

std::optional<std::string> password_argument_problem(std::string_view password) {
    if (std::any_of(password.begin(), password.end(), is_control)) {
        return std::string("Das Passwort enthält ein Steuerzeichen und kann dem Programm nicht "
                           "übergeben werden.");
    }
    return std::nullopt;
}

std::optional<std::string> ssh_name_problem(std::string_view text) {
    return first_refused_beyond(text, "._-:@\\");
}

std::optional<std::string> uri_id_problem(std::string_view text) {
    return first_refused_beyond(text, "@._-");
}

std::optional<std::string> uri_host_problem(std::string_view text) {
    return first_refused_beyond(text, ".:_[]-");
}

std::optional<std::string> rdp_address_problem(std::string_view address) {
    if (auto problem = first_refused_beyond(address, ".-_:[]")) {
        return problem;
    }
    if (!is_rdp_address(address)) {
        return std::string("Ungültige RDP-Adresse: erlaubt sind ein Rechnername, eine IPv4- "
                           "oder eine IPv6-Adresse, wahlweise mit „:Port“.");
    }
    return std::nullopt;
}

std::optional<std::string> web_address_problem(std::string_view url) {
    const std::string scheme =
        text_case::to_lower(url.substr(0, std::string_view("https://").size()));
    if (!scheme.starts_with("http://") && !scheme.starts_with("https://")) {
        return std::string("Nur http- und https-Adressen können geöffnet werden.");
    }
    return first_refused(url, [](char c) { return !is_control(c) && c != '"'; });
}

std::optional<std::string> option_like_problem(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.front() == '-') {
        return std::string(
            "Adresse oder Benutzername darf nicht mit einem Bindestrich („-“) beginnen.");
    }
    if (text.front() == '/') {
        return std::string(
            "Adresse oder Benutzername darf nicht mit einem Schrägstrich („/“) beginnen.");
    }
    return std::nullopt;
}

std::optional<std::string> ssh_target_problem(std::string_view host, std::string_view user) {
    if (host.find('@') != std::string_view::npos) {
        return REFUSED_CHARACTER + "@";
    }
    if (auto problem = option_like_problem(host)) {
        return problem;
    }
    return option_like_problem(user);
}

void refuse(const std::optional<std::string>& problem) {
    if (problem) {
        throw RefusedInput(*problem);
    }
}

const std::string& positional(const std::string& text) {
    refuse(command_line_problem(text));
    refuse(option_like_problem(text));
    return text;
}

} // namespace connectors
