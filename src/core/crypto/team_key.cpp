#include "core/crypto/team_key.h"

#include "core/base64.h"
#include "core/secret.h"

#include <array>
#include <sodium.h>

namespace team_key {

namespace {

void ready() {
    static const bool initialised = sodium_init() >= 0;
    if (!initialised) {
        throw CryptoError("Die Verschlüsselung des Team-Tresors konnte nicht gestartet werden.");
    }
}

std::string random_bytes(std::size_t count) {
    ready();
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The key derived from the passphrase, wiped when it goes.
class PassphraseKey {
public:
    PassphraseKey(const std::string& passphrase, const std::string& salt, Limits limits) {
        ready();
        if (salt.size() != crypto_pwhash_SALTBYTES ||
            crypto_pwhash(key_.data(), key_.size(), passphrase.data(), passphrase.size(),
                          bytes_of(salt), limits.ops, static_cast<std::size_t>(limits.mem),
                          crypto_pwhash_ALG_ARGON2ID13) != 0) {
            throw CryptoError("Der Schlüssel der Team-Passphrase konnte nicht berechnet werden "
                              "(zu wenig Speicher?).");
        }
    }
    ~PassphraseKey() { sodium_memzero(key_.data(), key_.size()); }
    PassphraseKey(const PassphraseKey&) = delete;
    PassphraseKey& operator=(const PassphraseKey&) = delete;

    const unsigned char* data() const { return key_.data(); }

private:
    std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> key_{};
};

// Seals with a fresh nonce; nonce and ciphertext apart.
std::string seal_bytes(const unsigned char* key, std::string_view plain, std::string_view nonce,
                       std::string_view associated) {
    std::string sealed(plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(sealed.data()), &length, bytes_of(plain), plain.size(),
        bytes_of(associated), associated.size(), nullptr, bytes_of(nonce), key);
    sealed.resize(length);
    return sealed;
}

std::optional<std::string> open_bytes(const unsigned char* key, std::string_view sealed,
                                      std::string_view nonce, std::string_view associated) {
    if (nonce.size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES ||
        sealed.size() < crypto_aead_xchacha20poly1305_ietf_ABYTES) {
        return std::nullopt;
    }
    std::string plain(sealed.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, bytes_of(sealed),
            sealed.size(), bytes_of(associated), associated.size(), bytes_of(nonce), key) != 0) {
        return std::nullopt;
    }
    plain.resize(length);
    return plain;
}

// The wrapped key is bound to its limits, so that changed limits do not pass for the real ones.
std::string wrap_identity(const Limits& limits) {
    return "team_key/" + std::to_string(limits.ops) + "/" + std::to_string(limits.mem);
}

} // namespace

Limits standard_limits() {
    return {3, 128ULL * 1024 * 1024};
}

std::string make_key() {
    return random_bytes(KEY_BYTES);
}

std::string make_key_id() {
    const std::string bytes = random_bytes(16);
    std::string hex;
    for (unsigned char byte : bytes) {
        static constexpr char DIGITS[] = "0123456789abcdef";
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 15];
    }
    return hex;
}

Wrapped wrap(const std::string& key, const std::string& passphrase, Limits limits) {
    Wrapped wrapped;
    wrapped.salt = random_bytes(crypto_pwhash_SALTBYTES);
    wrapped.limits = limits;
    wrapped.nonce = random_bytes(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    const PassphraseKey derived(passphrase, wrapped.salt, limits);
    wrapped.wrapped = seal_bytes(derived.data(), key, wrapped.nonce, wrap_identity(limits));
    return wrapped;
}

std::optional<std::string> unwrap(const Wrapped& wrapped, const std::string& passphrase) {
    const PassphraseKey derived(passphrase, wrapped.salt, wrapped.limits);
    std::optional<std::string> key =
        open_bytes(derived.data(), wrapped.wrapped, wrapped.nonce, wrap_identity(wrapped.limits));
    if (key && key->size() != KEY_BYTES) {
        secret::wipe(*key);
        return std::nullopt;
    }
    return key;
}

bool is_team_token(std::string_view text) {
    return text.starts_with(TOKEN_PREFIX);
}

std::string row_identity(std::string_view table, std::int64_t id) {
    return std::string(table) + "/" + std::to_string(id);
}

std::string seal(const std::string& key, const std::string& plain, std::string_view identity) {
    if (key.size() != KEY_BYTES) {
        throw CryptoError("Der Team-Schlüssel auf diesem PC ist beschädigt.");
    }
    const std::string nonce = random_bytes(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    return std::string(TOKEN_PREFIX) +
           base64::encode(nonce + seal_bytes(bytes_of(key), plain, nonce, identity));
}

std::optional<std::string> open(const std::string& key, std::string_view token,
                                std::string_view identity) {
    if (key.size() != KEY_BYTES || !is_team_token(token)) {
        return std::nullopt;
    }
    ready();
    const std::optional<std::string> bytes = base64::decode(token.substr(TOKEN_PREFIX.size()));
    if (!bytes || bytes->size() < crypto_aead_xchacha20poly1305_ietf_NPUBBYTES) {
        return std::nullopt;
    }
    const std::string_view all(*bytes);
    return open_bytes(bytes_of(key), all.substr(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES),
                      all.substr(0, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES), identity);
}

} // namespace team_key
