// Remote Desktop Connection Manager's .rdg: an RDCMan root, a file element with nested group
// elements and server elements. Names sit in a properties element (older files: directly in
// the server). Logon credentials and connection settings are a server's own unless they are
// missing or inherit="FromParent"; credentials may name a profile of a credentialsProfiles
// list instead of holding a user name.
#include "core/importing/peers/peer_xml.h"
#include "core/importing/peers/readers.h"

#include <cstring>
#include <utility>

namespace importing::peers {

namespace {

constexpr int MAX_DEPTH = 64;
constexpr std::string_view PASSWORD_BOUND =
    "Passwort nicht übernommen: es ist an das Windows-Konto gebunden, unter dem es gespeichert "
    "wurde";

// A name of the server or group, in its properties or directly in it.
std::string property(const pugi::xml_node& node, const char* name) {
    const pugi::xml_node properties = node.child("properties");
    const std::string inside = child_text(properties, name);
    return inside.empty() ? child_text(node, name) : inside;
}

// The settings element of the node or, when it inherits them, of the nearest ancestor that
// has its own.
pugi::xml_node own_or_inherited(pugi::xml_node node, const char* name) {
    for (; node; node = node.parent()) {
        const pugi::xml_node settings = node.child(name);
        if (settings && std::strcmp(settings.attribute("inherit").as_string(), "FromParent") != 0) {
            return settings;
        }
    }
    return {};
}

// The credentials named by a profile, looked up in every credentialsProfiles list above.
pugi::xml_node profile(pugi::xml_node node, const std::string& name) {
    for (; node; node = node.parent()) {
        for (const pugi::xml_node& entry : node.child("credentialsProfiles").children()) {
            if (child_text(entry, "profileName") == name) {
                return entry;
            }
        }
    }
    return {};
}

class Reader {
public:
    void read_children(const pugi::xml_node& parent, std::vector<std::string>& folders) {
        if (folders.size() > MAX_DEPTH) {
            throw PeerFileError("Die Gruppen der Datei sind tiefer als " +
                                std::to_string(MAX_DEPTH) + " Ebenen verschachtelt.");
        }
        for (const pugi::xml_node& node : parent.children()) {
            const std::string_view tag = node.name();
            if (tag == "group") {
                folders.push_back(property(node, "name"));
                read_children(node, folders);
                folders.pop_back();
            } else if (tag == "server") {
                _read_server(node, folders);
            }
        }
    }

    PeerFile file;

private:
    void _read_server(const pugi::xml_node& server, const std::vector<std::string>& folders) {
        const std::string host = property(server, "name");
        std::string display = property(server, "displayName");
        if (display.empty()) {
            display = host;
        }
        const std::string origin = origin_of(folders, display);
        if (host.empty()) {
            file.skipped.push_back({origin, "keine Adresse"});
            return;
        }
        PeerEntry entry{folders, display, {}, origin};
        entry.connection.type = "rdp";
        const pugi::xml_node settings = own_or_inherited(server, "connectionSettings");
        entry.connection.address =
            connection_address(host, port_of(child_text(settings, "port")), "rdp");
        entry.connection.label = display;
        pugi::xml_node credentials = own_or_inherited(server, "logonCredentials");
        if (credentials && !credentials.child("userName")) {
            credentials = profile(server, child_text(credentials, "profileName"));
        }
        const std::string user = child_text(credentials, "userName");
        const std::string domain = child_text(credentials, "domain");
        entry.connection.username = domain.empty() || user.empty() ? user : domain + "\\" + user;
        if (!child_text(credentials, "password").empty()) {
            file.skipped.push_back({origin, std::string(PASSWORD_BOUND)});
        }
        file.entries.push_back(std::move(entry));
    }
};

} // namespace

PeerFile read_rdg(std::string_view bytes, const std::string& origin) {
    const pugi::xml_document document = parse_peer_xml(bytes);
    const pugi::xml_node file = document.document_element().child("file");
    if (!file) {
        throw PeerFileError(origin + ": die Datei hat kein file-Element.");
    }
    Reader reader;
    std::vector<std::string> folders;
    reader.read_children(file, folders);
    return std::move(reader.file);
}

} // namespace importing::peers
