#include "core/importing/peers/readers.h"
#include "core/text.h"
#include "core/text_encoding.h"

#include <charconv>

namespace importing::peers {

namespace {

std::optional<long> usual_port(std::string_view kind, bool https) {
    if (kind == "rdp") {
        return 3389;
    }
    if (kind == "ssh") {
        return 22;
    }
    if (kind == "vnc") {
        return 5900;
    }
    if (kind == "web") {
        return https ? 443 : 80;
    }
    return std::nullopt;
}

} // namespace

std::optional<long> port_of(std::string_view text) {
    text = text::trimmed(text);
    long port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 ||
        port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::string connection_address(std::string_view host, std::optional<long> port,
                               std::string_view kind, bool https) {
    std::string address(text::trimmed(host));
    if (address.empty()) {
        return address;
    }
    if (kind == "web") {
        if (address.find("://") != std::string::npos) {
            return address;
        }
        address = std::string(https ? "https://" : "http://") + address;
    }
    if (!port || port == usual_port(kind, https)) {
        return address;
    }
    const bool ipv6 =
        address.find(':') != std::string::npos && address.front() != '[' && kind != "web";
    return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(*port);
}

HostPort split_port(std::string_view address) {
    address = text::trimmed(address);
    if (address.starts_with('[')) {
        const std::size_t close = address.find(']');
        if (close != std::string_view::npos) {
            const std::string_view rest = address.substr(close + 1);
            return {std::string(address.substr(1, close - 1)),
                    rest.starts_with(':') ? port_of(rest.substr(1)) : std::nullopt};
        }
    }
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos) {
        return {std::string(address), std::nullopt};
    }
    return {std::string(address.substr(0, colon)), port_of(address.substr(colon + 1))};
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string origin_of(const std::vector<std::string>& folders, const std::string& name) {
    std::string origin;
    for (const std::string& folder : folders) {
        origin += folder + "/";
    }
    return origin + name;
}

std::string text_of(std::string_view bytes) {
    return text_encoding::to_utf8(bytes, text_encoding::detect(bytes));
}

} // namespace importing::peers
