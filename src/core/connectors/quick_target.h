// What a text typed into the customer search can be connected to at once: a remote-support ID,
// a host name, an IP address or a web address, with the kinds that fit it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace connectors {

struct QuickTarget {
    // The typed text without blanks at its ends, as it is handed to the launcher.
    std::string address;
    // The connection-type keys that fit the form, the likeliest first; never empty.
    std::vector<std::string_view> kinds;
};

// The target of the typed text, or nothing when it looks like no ID or address, or when no
// kind would take it as it stands. 9 or 10 digits, blanks allowed: AnyDesk, TeamViewer,
// RustDesk. An http or https URL: Web. An IPv4 or IPv6 address or a host name, with an
// optional ":port": RDP, SSH, VNC, Web; a host name needs a dot or a digit, so that a bare word
// (a customer's name) is never taken for one.
std::optional<QuickTarget> quick_target(std::string_view typed);

} // namespace connectors
