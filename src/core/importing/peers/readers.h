// One reader per peer format, each into the same entries (peer_file.h).
#pragma once

#include "core/importing/peers/peer_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace importing::peers {

PeerFile read_mremoteng(std::string_view bytes, const std::string& origin,
                        const PeerSecrets& secrets);
PeerFile read_rdg(std::string_view bytes, const std::string& origin);
PeerFile read_rdp_file(std::string_view bytes, const std::string& origin);
PeerFile read_remmina(std::string_view bytes, const std::string& origin);
PeerFile read_putty_reg(std::string_view bytes, const std::string& origin);

// The address as a connection of the kind stores it: the host alone at the kind's usual port,
// else "host:port" ("[v6]:port" for an IPv6 address); a web address as a link.
std::string connection_address(std::string_view host, std::optional<long> port,
                               std::string_view kind, bool https = false);

// The port of a text; nothing when empty or not a port number.
std::optional<long> port_of(std::string_view text);

struct HostPort {
    std::string host;
    std::optional<long> port;
};

// "host", "host:port", "[v6]:port" or a bare IPv6 address.
HostPort split_port(std::string_view address);

// The lines of a text, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text);

// "Kunde A/Server 1" for a connection's name in its folders.
std::string origin_of(const std::vector<std::string>& folders, const std::string& name);

// The text of a file of lines as UTF-8: UTF-16 by its mark, else UTF-8 or Windows-1252.
std::string text_of(std::string_view bytes);

} // namespace importing::peers
