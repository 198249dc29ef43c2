// A Remmina profile (.remmina): an INI file whose [remmina] section holds name, group (folders
// separated by "/"), protocol, server ("host" or "host:port") and username.
#include "core/importing/peers/readers.h"
#include "core/text.h"

#include <map>

namespace importing::peers {

namespace {

std::optional<std::string_view> kind_of(std::string_view protocol) {
    if (protocol == "RDP") {
        return "rdp";
    }
    if (protocol == "VNC") {
        return "vnc";
    }
    if (protocol == "SSH") {
        return "ssh";
    }
    return std::nullopt;
}

std::vector<std::string> folders_of(std::string_view group) {
    std::vector<std::string> folders;
    while (!group.empty()) {
        const std::size_t slash = group.find('/');
        const std::string_view folder = text::trimmed(group.substr(0, slash));
        if (!folder.empty()) {
            folders.emplace_back(folder);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        group.remove_prefix(slash + 1);
    }
    return folders;
}

} // namespace

PeerFile read_remmina(std::string_view bytes, const std::string& origin) {
    std::map<std::string, std::string, std::less<>> values;
    const std::string text = text_of(bytes);
    bool in_profile = false;
    for (std::string_view line : lines_of(text)) {
        line = text::trimmed(line);
        if (line.starts_with('[')) {
            in_profile = line == "[remmina]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (in_profile && equals != std::string_view::npos) {
            values[std::string(text::trimmed(line.substr(0, equals)))] =
                std::string(text::trimmed(line.substr(equals + 1)));
        }
    }
    PeerFile file;
    const std::vector<std::string> folders = folders_of(values["group"]);
    const std::string name = values["name"].empty() ? origin : values["name"];
    const std::string where = origin_of(folders, name);
    const std::string& protocol = values["protocol"];
    const std::optional<std::string_view> kind = kind_of(protocol);
    if (!kind) {
        file.skipped.push_back({where, "Protokoll " + protocol + " wird nicht übernommen"});
        return file;
    }
    const HostPort target = split_port(values["server"]);
    if (target.host.empty()) {
        file.skipped.push_back({where, "keine Adresse"});
        return file;
    }
    PeerEntry entry{folders, name, {}, where};
    entry.connection.type = std::string(*kind);
    entry.connection.address = connection_address(target.host, target.port, *kind);
    entry.connection.label = name;
    entry.connection.username =
        values["username"].empty() ? values["ssh_username"] : values["username"];
    if (!values["password"].empty()) {
        file.skipped.push_back({where, "Passwort nicht übernommen: Remmina verschlüsselt es mit "
                                       "einem Schlüssel, der nicht in der Datei steht"});
    }
    file.entries.push_back(std::move(entry));
    return file;
}

} // namespace importing::peers
