// PuTTY's sessions in a registry export (.reg): a key
// [HKEY_CURRENT_USER\Software\SimonTatham\PuTTY\Sessions\<name, URL-encoded>] per session with
// "HostName"="…", "PortNumber"=dword:<hex>, "UserName"="…" and "Protocol"="ssh|telnet|raw|…".
#include "core/importing/peers/readers.h"
#include "core/text.h"
#include "core/text_encoding.h"
#include "core/utf8.h"

#include <map>

namespace importing::peers {

namespace {

constexpr std::string_view SESSIONS_KEY = "\\Software\\SimonTatham\\PuTTY\\Sessions\\";

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string url_decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && hex_digit(text[at + 1]) >= 0 &&
            hex_digit(text[at + 2]) >= 0) {
            decoded += static_cast<char>(hex_digit(text[at + 1]) * 16 + hex_digit(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    // PuTTY encodes the bytes of the system's code page.
    return utf8::is_valid(decoded)
               ? decoded
               : text_encoding::to_utf8(decoded, text_encoding::Encoding::Windows1252);
}

// A value of a .reg line: a quoted string with \\ and \" escaped, or dword:<hex>.
std::string value_of(std::string_view raw) {
    if (raw.starts_with("dword:")) {
        unsigned long number = 0;
        for (const char c : raw.substr(6)) {
            if (hex_digit(c) < 0 || number > 0xFFFFFFFUL) {
                return {};
            }
            number = number * 16 + static_cast<unsigned long>(hex_digit(c));
        }
        return std::to_string(number);
    }
    if (raw.size() < 2 || !raw.starts_with('"') || !raw.ends_with('"')) {
        return {};
    }
    std::string value;
    for (std::size_t at = 1; at + 1 < raw.size(); ++at) {
        if (raw[at] == '\\' && at + 2 < raw.size()) {
            ++at;
        }
        value += raw[at];
    }
    return value;
}

struct Session {
    std::string name;
    std::map<std::string, std::string, std::less<>> values;
};

void add_session(const Session& session, PeerFile& file) {
    const std::string where = "Sitzung " + session.name;
    const auto value = [&](std::string_view key) {
        const auto found = session.values.find(key);
        return found == session.values.end() ? std::string() : found->second;
    };
    const std::string protocol = value("Protocol").empty() ? "ssh" : value("Protocol");
    if (protocol != "ssh") {
        file.skipped.push_back({where, "Protokoll " + protocol + " wird nicht übernommen"});
        return;
    }
    std::string host = value("HostName");
    std::string user = value("UserName");
    if (const std::size_t at = host.rfind('@'); at != std::string::npos) {
        if (user.empty()) {
            user = host.substr(0, at);
        }
        host.erase(0, at + 1);
    }
    if (text::trimmed(host).empty()) {
        file.skipped.push_back({where, "keine Adresse"});
        return;
    }
    PeerEntry entry{{}, session.name, {}, where};
    entry.connection.type = "ssh";
    entry.connection.address = connection_address(host, port_of(value("PortNumber")), "ssh");
    entry.connection.label = session.name;
    entry.connection.username = user;
    file.entries.push_back(std::move(entry));
}

} // namespace

PeerFile read_putty_reg(std::string_view bytes, const std::string& origin) {
    const std::string text = text_of(bytes);
    PeerFile file;
    std::optional<Session> session;
    for (std::string_view line : lines_of(text)) {
        line = text::trimmed(line);
        if (line.starts_with('[')) {
            if (session) {
                add_session(*session, file);
            }
            session.reset();
            const std::size_t key = line.find(SESSIONS_KEY);
            if (line.starts_with("[HKEY") && line.ends_with(']') && key != std::string_view::npos) {
                const std::string_view name = line.substr(
                    key + SESSIONS_KEY.size(), line.size() - 1 - key - SESSIONS_KEY.size());
                if (!name.empty() && name.find('\\') == std::string_view::npos) {
                    session = Session{url_decoded(name), {}};
                }
            }
            continue;
        }
        const std::size_t equals = line.find("\"=");
        if (session && line.starts_with('"') && equals != std::string_view::npos) {
            session->values[std::string(line.substr(1, equals - 1))] =
                value_of(line.substr(equals + 2));
        }
    }
    if (session) {
        add_session(*session, file);
    }
    if (file.entries.empty() && file.skipped.empty()) {
        throw PeerFileError(origin + ": die Datei enthält keine PuTTY-Sitzungen.");
    }
    return file;
}

} // namespace importing::peers
