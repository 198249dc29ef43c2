#include "core/crypto/aes_gcm.h"

#include <nettle/gcm.h>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <stdexcept>

namespace crypto {

namespace {

const std::uint8_t* bytes(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

} // namespace

std::string pbkdf2_sha1(std::string_view password, std::string_view salt, unsigned iterations,
                        std::size_t length) {
    if (iterations == 0) {
        throw std::invalid_argument("PBKDF2 braucht mindestens eine Runde.");
    }
    std::string key(length, '\0');
    ::pbkdf2_hmac_sha1(password.size(), bytes(password), iterations, salt.size(), bytes(salt),
                       length, reinterpret_cast<std::uint8_t*>(key.data()));
    return key;
}

std::optional<std::string> aes256_gcm_open(std::string_view key, std::string_view nonce,
                                           std::string_view associated, std::string_view sealed) {
    if (key.size() != AES256_KEY_SIZE || nonce.empty() || sealed.size() < GCM_TAG_SIZE) {
        return std::nullopt;
    }
    const std::string_view cipher = sealed.substr(0, sealed.size() - GCM_TAG_SIZE);
    const std::string_view tag = sealed.substr(cipher.size());
    gcm_aes256_ctx context;
    gcm_aes256_set_key(&context, bytes(key));
    gcm_aes256_set_iv(&context, nonce.size(), bytes(nonce));
    gcm_aes256_update(&context, associated.size(), bytes(associated));
    std::string plain(cipher.size(), '\0');
    gcm_aes256_decrypt(&context, cipher.size(), reinterpret_cast<std::uint8_t*>(plain.data()),
                       bytes(cipher));
    std::uint8_t digest[GCM_DIGEST_SIZE];
    gcm_aes256_digest(&context, sizeof digest, digest);
    if (!memeql_sec(digest, bytes(tag), GCM_TAG_SIZE)) {
        return std::nullopt;
    }
    return plain;
}

} // namespace crypto
