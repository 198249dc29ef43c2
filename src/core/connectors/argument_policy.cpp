#include "core/connectors/argument_policy.h"

#include "core/connectors/connectors.h"
#include "core/utf8.h"

namespace connectors {

namespace {

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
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
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        return "Steuerzeichen";
    }
    const size_t length = utf8::sequence_length(text, at);
    return length == 0 ? std::string("ungültiges UTF-8") : std::string(text.substr(at, length));
}

template <typename Allowed>
std::optional<std::string> first_refused(std::string_view text, Allowed allowed) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (!allowed(text[at])) {
            return "Ungültiges Zeichen in Adresse oder Benutzername: " + shown(text, at);
        }
    }
    return std::nullopt;
}

// Letters, digits and the given signs only.
std::optional<std::string> first_refused_beyond(std::string_view text, std::string_view signs) {
    return first_refused(
        text, [&](char c) { return is_ascii_alnum(c) || signs.find(c) != std::string_view::npos; });
}

} // namespace

std::optional<std::string> cmd_problem(std::string_view text) {
    return first_refused_beyond(text, "#$'*+-./:?@[\\]_`{}~");
}

std::optional<std::string> wt_problem(std::string_view text) {
    constexpr std::string_view refused = "\";%";
    return first_refused(text, [&](char c) {
        return c > ' ' && c < 0x7F && refused.find(c) == std::string_view::npos;
    });
}

std::optional<std::string> uri_id_problem(std::string_view text) {
    return first_refused_beyond(text, "@._-");
}

std::optional<std::string> uri_host_problem(std::string_view text) {
    return first_refused_beyond(text, ".:_[]-");
}

std::optional<std::string> option_like_problem(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        return std::string(
            "Adresse oder Benutzername darf nicht mit einem Bindestrich („-“) beginnen.");
    }
    return std::nullopt;
}

std::optional<std::string> ssh_target_problem(std::string_view host, std::string_view user) {
    if (host.find('@') != std::string_view::npos) {
        return std::string("Ungültiges Zeichen in Adresse oder Benutzername: @");
    }
    if (auto problem = option_like_problem(host)) {
        return problem;
    }
    return option_like_problem(user);
}

void refuse(const std::optional<std::string>& problem) {
    if (problem) {
        throw ConnectError(*problem);
    }
}

} // namespace connectors
