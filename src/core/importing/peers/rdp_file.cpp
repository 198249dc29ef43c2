// A .rdp file of the Remote Desktop client: lines "name:type:value" ("full address:s:host",
// "server port:i:3390", "username:s:DOMAIN\user"), one connection named after the file.
#include "core/importing/peers/readers.h"
#include "core/text.h"

#include <map>

namespace importing::peers {

PeerFile read_rdp_file(std::string_view bytes, const std::string& origin) {
    std::map<std::string, std::string, std::less<>> values;
    const std::string text = text_of(bytes);
    for (const std::string_view line : lines_of(text)) {
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        values[std::string(text::trimmed(line.substr(0, first)))] =
            std::string(text::trimmed(line.substr(second + 1)));
    }
    const std::string name = origin.ends_with(".rdp") || origin.ends_with(".RDP")
                                 ? origin.substr(0, origin.size() - 4)
                                 : origin;
    PeerFile file;
    const HostPort target = split_port(values["full address"]);
    if (target.host.empty()) {
        file.skipped.push_back({origin, "keine Adresse („full address“ fehlt)"});
        return file;
    }
    PeerEntry entry{{}, name, {}, origin};
    entry.connection.type = "rdp";
    entry.connection.address = connection_address(
        target.host, target.port ? target.port : port_of(values["server port"]), "rdp");
    entry.connection.label = name;
    entry.connection.username = values["username"];
    file.entries.push_back(std::move(entry));
    return file;
}

} // namespace importing::peers
