// mRemoteNG's confCons.xml: Node elements of Type "Container" (folders) and "Connection",
// each field either its own or, with Inherit<Field>="true", its folder's. Passwords are
// AES-GCM sealed: Base64 of salt (16 bytes), nonce (16), cipher text and tag (16), the salt as
// associated data, the key PBKDF2-HMAC-SHA1 of the master password over the salt.
#include "core/base64.h"
#include "core/crypto/aes_gcm.h"
#include "core/importing/peers/peer_xml.h"
#include "core/importing/peers/readers.h"

#include <cstring>
#include <utility>

namespace importing::peers {

namespace {

// The master password of a file that has none of its own.
constexpr std::string_view DEFAULT_MASTER_PASSWORD = "mR3m";
// What the root's Protected attribute holds when the default master password is in use.
constexpr std::string_view NOT_PROTECTED = "ThisIsNotProtected";
constexpr std::size_t SALT_SIZE = 16;
constexpr std::size_t NONCE_SIZE = 16;
constexpr int MAX_DEPTH = 64;
// Each password derives its own key: more rounds than this would stall the preview.
constexpr unsigned MAX_ITERATIONS = 100000;

struct Cipher {
    std::string master_password;
    unsigned iterations = 1000;
};

std::optional<std::string> decrypt(std::string_view text, const Cipher& cipher) {
    const std::optional<std::string> sealed = base64::decode(text);
    if (!sealed || sealed->size() < SALT_SIZE + NONCE_SIZE + crypto::GCM_TAG_SIZE) {
        return std::nullopt;
    }
    const std::string_view all(*sealed);
    const std::string_view salt = all.substr(0, SALT_SIZE);
    const std::string key =
        crypto::pbkdf2_sha1(cipher.master_password, salt, cipher.iterations, 32);
    return crypto::aes256_gcm_open(key, all.substr(SALT_SIZE, NONCE_SIZE), salt,
                                   all.substr(SALT_SIZE + NONCE_SIZE));
}

std::string local_name(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Why the file's passwords cannot be opened; nothing when they can.
std::optional<std::string> unsupported_cipher(const pugi::xml_node& root) {
    const std::string engine = root.attribute("EncryptionEngine").as_string();
    const std::string mode = root.attribute("BlockCipherMode").as_string();
    if (engine.empty()) {
        return "Verschlüsselung dieser älteren Dateiversion wird nicht unterstützt";
    }
    if (engine != "AES" || mode != "GCM") {
        return "Verschlüsselung " + engine + "/" + mode + " wird nicht unterstützt";
    }
    return std::nullopt;
}

// The cipher of the file's passwords: its default master password, else the one given.
Cipher file_cipher(const pugi::xml_node& root, const PeerSecrets& secrets) {
    Cipher cipher{std::string(DEFAULT_MASTER_PASSWORD),
                  root.attribute("KdfIterations").as_uint(1000)};
    if (cipher.iterations == 0 || cipher.iterations > MAX_ITERATIONS) {
        throw PeerFileError("Die Datei nennt " + std::to_string(cipher.iterations) +
                            " Runden für die Schlüsselableitung; gelesen werden 1 bis " +
                            std::to_string(MAX_ITERATIONS) + ".");
    }
    const std::string protection = root.attribute("Protected").as_string();
    if (protection.empty() || decrypt(protection, cipher) == NOT_PROTECTED) {
        return cipher;
    }
    if (!secrets.master_password) {
        throw MasterPasswordNeeded("Die Datei ist mit einem eigenen Master-Passwort geschützt.");
    }
    cipher.master_password = *secrets.master_password;
    if (!decrypt(protection, cipher)) {
        throw MasterPasswordNeeded("Das Master-Passwort passt nicht zu dieser Datei.");
    }
    return cipher;
}

// The node's value of the field, or its folder's when it inherits it.
std::string field(pugi::xml_node node, const char* name) {
    const std::string inherit = std::string("Inherit") + name;
    while (node.attribute(inherit.c_str()).as_bool() && local_name(node.parent()) == "Node") {
        node = node.parent();
    }
    return node.attribute(name).as_string();
}

struct Kind {
    std::string_view key;
    bool https = false;
};

std::optional<Kind> kind_of(const std::string& protocol) {
    if (protocol == "RDP") {
        return Kind{"rdp"};
    }
    if (protocol == "SSH1" || protocol == "SSH2") {
        return Kind{"ssh"};
    }
    if (protocol == "VNC") {
        return Kind{"vnc"};
    }
    if (protocol == "HTTP" || protocol == "HTTPS") {
        return Kind{"web", protocol == "HTTPS"};
    }
    return std::nullopt;
}

class Reader {
public:
    Reader(const std::optional<Cipher>& cipher, std::optional<std::string> cipher_problem,
           const PeerSecrets& secrets)
        : cipher_(cipher), cipher_problem_(std::move(cipher_problem)), secrets_(secrets) {}

    void read_children(const pugi::xml_node& parent, std::vector<std::string>& folders) {
        if (folders.size() > MAX_DEPTH) {
            throw PeerFileError("Die Ordner der Datei sind tiefer als " +
                                std::to_string(MAX_DEPTH) + " Ebenen verschachtelt.");
        }
        for (const pugi::xml_node& node : parent.children()) {
            if (node.type() != pugi::node_element || local_name(node) != "Node") {
                continue;
            }
            const std::string name = node.attribute("Name").as_string();
            if (std::string_view(node.attribute("Type").as_string()) == "Container") {
                folders.push_back(name);
                read_children(node, folders);
                folders.pop_back();
            } else {
                _read_connection(node, folders, name);
            }
        }
    }

    PeerFile file;

private:
    void _read_connection(const pugi::xml_node& node, const std::vector<std::string>& folders,
                          const std::string& name) {
        const std::string origin = origin_of(folders, name);
        const std::string protocol = field(node, "Protocol");
        const std::optional<Kind> kind = kind_of(protocol);
        if (!kind) {
            file.skipped.push_back({origin, "Protokoll " + protocol + " wird nicht übernommen"});
            return;
        }
        const std::string host = field(node, "Hostname");
        if (host.empty()) {
            file.skipped.push_back({origin, "keine Adresse"});
            return;
        }
        PeerEntry entry{folders, name, {}, origin};
        entry.connection.type = std::string(kind->key);
        entry.connection.address =
            connection_address(host, port_of(field(node, "Port")), kind->key, kind->https);
        entry.connection.label = name;
        entry.connection.username = field(node, "Username");
        const std::string domain = field(node, "Domain");
        if (kind->key == "rdp" && !domain.empty() && !entry.connection.username.empty()) {
            entry.connection.username = domain + "\\" + entry.connection.username;
        }
        _take_password(field(node, "Password"), entry);
        file.entries.push_back(std::move(entry));
    }

    void _take_password(const std::string& sealed, PeerEntry& entry) {
        if (sealed.empty()) {
            return;
        }
        if (cipher_problem_) {
            file.skipped.push_back(
                {entry.origin, "Passwort nicht übernommen: " + *cipher_problem_});
            return;
        }
        const std::optional<std::string> plain = decrypt(sealed, *cipher_);
        if (!plain) {
            file.skipped.push_back(
                {entry.origin, "Passwort nicht übernommen: es lässt sich nicht entschlüsseln"});
            return;
        }
        if (!plain->empty()) {
            entry.connection.password_enc = secrets_.protect(*plain);
        }
    }

    const std::optional<Cipher>& cipher_;
    std::optional<std::string> cipher_problem_;
    const PeerSecrets& secrets_;
};

} // namespace

PeerFile read_mremoteng(std::string_view bytes, const std::string& origin,
                        const PeerSecrets& secrets) {
    const pugi::xml_document document = parse_peer_xml(bytes);
    const pugi::xml_node root = document.document_element();
    std::optional<std::string> problem = unsupported_cipher(root);
    std::optional<Cipher> cipher;
    if (!problem) {
        cipher = file_cipher(root, secrets);
    }
    pugi::xml_document decrypted;
    pugi::xml_node nodes = root;
    if (root.attribute("FullFileEncryption").as_bool()) {
        if (!cipher) {
            throw PeerFileError(origin + ": " + *problem + ".");
        }
        const std::optional<std::string> plain = decrypt(root.text().as_string(), *cipher);
        if (!plain) {
            throw PeerFileError(origin + ": der verschlüsselte Inhalt lässt sich nicht öffnen.");
        }
        decrypted = parse_peer_xml("<Connections>" + *plain + "</Connections>");
        nodes = decrypted.document_element();
    }
    Reader reader(cipher, std::move(problem), secrets);
    std::vector<std::string> folders;
    reader.read_children(nodes, folders);
    return std::move(reader.file);
}

} // namespace importing::peers
