// The files of other connection managers: told apart by extension and content, read into
// entries (a connection with the folders it sits in), and turned into the import's form.
#pragma once

#include "core/db/customers.h"
#include "core/importing/import_form.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace importing {

enum class PeerKind { MRemoteNg, Rdg, Rdp, Remmina, PuttyReg };

// A peer file that cannot be read; the message says why, in words for the user.
class PeerFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file protected with a master password of its own that was not given or does not fit.
class MasterPasswordNeeded : public PeerFileError {
public:
    using PeerFileError::PeerFileError;
};

// Larger files are refused before they are parsed.
inline constexpr std::size_t MAX_PEER_FILE_SIZE = 32 * 1024 * 1024;

// "mRemoteNG", "Remote Desktop Connection Manager", "RDP-Datei", "Remmina", "PuTTY".
std::string_view peer_kind_name(PeerKind kind);

// The kind of a file by its extension and content (an XML file by its root element); nothing
// for any other file, which the CSV import reads.
std::optional<PeerKind> peer_kind(const std::filesystem::path& file, std::string_view bytes);

// One connection of a peer file.
struct PeerEntry {
    // The folders or groups it sits in, outermost first.
    std::vector<std::string> folders;
    // Its name in the other program.
    std::string name;
    db::ConnectionData connection;
    std::string origin;
};

struct PeerFile {
    std::vector<PeerEntry> entries;
    std::vector<Skipped> skipped;
};

// What a reader needs beyond the bytes.
struct PeerSecrets {
    // The master password of a protected mRemoteNG file; nothing: the file's default.
    std::optional<std::string> master_password;
    // Protects a password read from the file for storing (vault::encrypt); the clear text
    // goes no further.
    std::function<std::string(const std::string&)> protect;
};

// Reads the bytes as a file of the kind; `origin` names the file in messages (an .rdp file's
// connection is named after it). Bytes beyond MAX_PEER_FILE_SIZE are refused before anything is
// parsed. Throws PeerFileError, MasterPasswordNeeded or text_encoding::DecodeError.
PeerFile read_peer(PeerKind kind, std::string_view bytes, const std::string& origin,
                   const PeerSecrets& secrets);

enum class FolderUse {
    // The innermost folder is the customer, the outer ones its tags.
    Customers,
    // Each connection is a customer of its name, its folders are the customer's tags.
    Tags,
};

// The entries as customers. Entries outside any folder go to `loose_customer`; when it is
// empty they are listed as skipped. Entries that make the same customer (name, case and
// surrounding blanks aside) are one customer.
Form peer_form(const PeerFile& file, FolderUse use, const std::string& loose_customer);

// Whether any entry sits in a folder, which makes the choice of FolderUse matter.
bool has_folders(const PeerFile& file);

} // namespace importing
