// The stand-in for the Windows Data Protection API: XChaCha20-Poly1305 under a random 32-byte
// key of the user's own, in a file only the user may read, outside the data folder. Copying the
// data folder to another account therefore leaves its protected texts unreadable there.
// Layout of a protected text: the 24-byte nonce, then the ciphertext with its tag.
#include "common/os_error.h"
#include "platform/platform.h"
#include "posix/errno_error.h"
#include "posix/xdg.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;
constexpr size_t NONCE_SIZE = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t TAG_SIZE = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Wipes the key when it goes out of use.
struct WipedKey {
    Key bytes{};
    ~WipedKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

OsError invalid_data() {
    return os_error(ERROR_CODE_INVALID_DATA, "Die Daten sind ungültig.");
}

std::filesystem::path key_file() {
    return posix::xdg_base("XDG_CONFIG_HOME", ".config") / "Korvanel" / "Wartorium" / "vault.key";
}

void ensure_sodium() {
    if (sodium_init() < 0) {
        throw os_error(ERROR_CODE_NOT_SUPPORTED, "Die Verschlüsselung ließ sich nicht starten.");
    }
}

OsError missing_key(const std::filesystem::path& file) {
    return os_error(ERROR_CODE_FILE_NOT_FOUND,
                    "Der Schlüssel des Tresors fehlt: " + path_to_utf8(file) +
                        ". Ohne ihn lassen sich die gespeicherten Passwörter nicht öffnen, und ein "
                        "neuer Schlüssel öffnete sie nie. Lege ihn aus einer Sicherung dorthin "
                        "zurück; ist er verloren, lege die Verbindungen mit Passwort neu an.");
}

// The key's own two folders (Korvanel and Wartorium) for the user alone, also when an earlier
// version made them readable for others.
void narrow_key_folders(const std::filesystem::path& file) {
    for (const auto& folder : {file.parent_path(), file.parent_path().parent_path()}) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            (info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
            throw posix::errno_error(errno);
        }
    }
}

// Every missing folder up to the key's is made for the user alone.
void create_key_folders(const std::filesystem::path& file) {
    std::filesystem::path folder;
    for (const auto& part : file.parent_path()) {
        folder /= part;
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            throw posix::errno_error(errno);
        }
    }
    narrow_key_folders(file);
}

// Flushes the folder's entries, so that a linked key survives a crash as the tokens made with
// it do.
void flush_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw posix::errno_error(errno);
    }
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!flushed) {
        throw posix::errno_error(error);
    }
}

// Reads the key; a file of another size is damaged and left alone, never replaced, and one
// that others may read or write is refused until it is the user's alone again.
bool read_key(const std::filesystem::path& file, Key& key) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return false;
        }
        throw posix::errno_error(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || (info.st_mode & 077) != 0) {
        ::close(fd);
        const std::string path = path_to_utf8(file);
        throw os_error(
            ERROR_CODE_ACCESS_DENIED,
            "Der Schlüssel des Tresors ist auch für andere Benutzer zugänglich: " + path +
                ". Mit „chmod 600 " + path + "“ wird er wieder nur für dich lesbar.");
    }
    unsigned char buffer[crypto_aead_xchacha20poly1305_ietf_KEYBYTES + 1];
    size_t total = 0;
    while (total < sizeof buffer) {
        const ssize_t count = ::read(fd, buffer + total, sizeof buffer - total);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        total += static_cast<size_t>(count);
    }
    ::close(fd);
    const bool complete = total == key.size();
    if (complete) {
        std::copy(buffer, buffer + key.size(), key.begin());
    }
    sodium_memzero(buffer, sizeof buffer);
    if (!complete) {
        throw os_error(ERROR_CODE_INVALID_DATA,
                       "Der Schlüssel des Tresors ist beschädigt: " + path_to_utf8(file));
    }
    return true;
}

// Writes a new key beside the final name and links it into place, so that a key file is
// always complete and a key that another process made first wins.
void create_key(const std::filesystem::path& file) {
    create_key_folders(file);
    const auto temporary = file.parent_path() / (".vault.key." + std::to_string(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw posix::errno_error(errno);
    }
    WipedKey key;
    randombytes_buf(key.bytes.data(), key.bytes.size());
    const bool written =
        ::fchmod(fd, 0600) == 0 &&
        ::write(fd, key.bytes.data(), key.bytes.size()) == static_cast<ssize_t>(key.bytes.size()) &&
        ::fsync(fd) == 0;
    const int write_error = errno;
    ::close(fd);
    const bool linked = written && ::link(temporary.c_str(), file.c_str()) == 0;
    const int link_error = errno;
    ::unlink(temporary.c_str());
    if (!written) {
        throw posix::errno_error(write_error);
    }
    if (!linked && link_error != EEXIST) {
        throw posix::errno_error(link_error);
    }
    flush_folder(file.parent_path());
}

std::mutex keeper_mutex;
std::shared_ptr<KeyKeeper> keeper;

std::shared_ptr<KeyKeeper> current_keeper() {
    const std::lock_guard lock(keeper_mutex);
    return keeper;
}

// The key the keeper holds; false when it holds none of the right size or cannot be asked.
bool read_kept_key(KeyKeeper& kept, Key& key) {
    try {
        std::optional<std::string> bytes = kept.read_key();
        const bool complete = bytes && bytes->size() == key.size();
        if (complete) {
            std::copy(bytes->begin(), bytes->end(), key.begin());
        }
        if (bytes) {
            sodium_memzero(bytes->data(), bytes->size());
        }
        return complete;
    } catch (const OsError&) {
        return false;
    }
}

// A new key handed to the keeper; false when it cannot take it.
bool create_kept_key(KeyKeeper& kept, Key& key) {
    std::string bytes(key.size(), '\0');
    randombytes_buf(bytes.data(), bytes.size());
    bool taken = true;
    try {
        kept.write_key(bytes);
        std::copy(bytes.begin(), bytes.end(), key.begin());
    } catch (const OsError&) {
        taken = false;
    }
    sodium_memzero(bytes.data(), bytes.size());
    return taken;
}

void load_key(Key& key, bool may_create) {
    const std::shared_ptr<KeyKeeper> kept = current_keeper();
    if (kept && read_kept_key(*kept, key)) {
        return;
    }
    const auto file = key_file();
    narrow_key_folders(file);
    if (read_key(file, key)) {
        return;
    }
    if (!may_create) {
        throw missing_key(file);
    }
    if (kept && create_kept_key(*kept, key)) {
        return;
    }
    create_key(file);
    if (!read_key(file, key)) {
        throw missing_key(file);
    }
}

const unsigned char* bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

bool protection_available() {
    return true;
}

void set_key_keeper(std::shared_ptr<KeyKeeper> next) {
    const std::lock_guard lock(keeper_mutex);
    keeper = std::move(next);
}

std::string protection_description() {
    const auto file = key_file();
    const std::shared_ptr<KeyKeeper> kept = current_keeper();
    // The keeper protects it when it holds the key, or would take a new one.
    bool by_keeper = false;
    if (kept) {
        try {
            by_keeper = kept->holds_key() || !std::filesystem::exists(file);
        } catch (const OsError&) {
            by_keeper = false;
        }
    }
    if (by_keeper) {
        return "Wird verschlüsselt gespeichert; den Schlüssel verwahrt " + kept->name() +
               " für deinen Benutzer.";
    }
    return "Wird verschlüsselt gespeichert; der Schlüssel liegt nur für deinen Benutzer lesbar "
           "in " +
           path_to_utf8(file) + ".";
}

std::string protect(std::string_view data, std::string_view entropy, bool may_create_key) {
    ensure_sodium();
    WipedKey key;
    load_key(key.bytes, may_create_key);
    std::string result(NONCE_SIZE + data.size() + TAG_SIZE, '\0');
    auto* out = reinterpret_cast<unsigned char*>(result.data());
    randombytes_buf(out, NONCE_SIZE);
    unsigned long long sealed_size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + NONCE_SIZE, &sealed_size, bytes(data),
                                               data.size(), bytes(entropy), entropy.size(), nullptr,
                                               out, key.bytes.data());
    result.resize(NONCE_SIZE + static_cast<size_t>(sealed_size));
    return result;
}

std::string unprotect(std::string_view data, std::string_view entropy) {
    if (data.size() < NONCE_SIZE + TAG_SIZE) {
        throw invalid_data();
    }
    ensure_sodium();
    WipedKey key;
    load_key(key.bytes, /*may_create=*/false);
    std::string plain(data.size() - NONCE_SIZE - TAG_SIZE, '\0');
    unsigned long long plain_size = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &plain_size, nullptr,
            bytes(data) + NONCE_SIZE, data.size() - NONCE_SIZE, bytes(entropy), entropy.size(),
            bytes(data), key.bytes.data()) != 0) {
        throw invalid_data();
    }
    plain.resize(static_cast<size_t>(plain_size));
    return plain;
}

} // namespace platform
