// Passwords kept as libsodium's Argon2id hash strings.
#include "common/os_error.h"
#include "platform/platform.h"

#include <sodium.h>
#include <string>

namespace platform {

bool password_hash_available() {
    return true;
}

std::string hash_password(std::string_view password) {
    if (sodium_init() < 0) {
        throw os_error(ERROR_CODE_NOT_SUPPORTED, "Die Verschlüsselung ließ sich nicht starten.");
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw os_error(ERROR_CODE_NOT_SUPPORTED,
                       "Für das Passwort fehlt der Speicher, es zu verschlüsseln.");
    }
    return hash;
}

bool password_matches_hash(std::string_view hash, std::string_view password) {
    // The library reads a terminated string of at most crypto_pwhash_STRBYTES.
    if (sodium_init() < 0 || hash.size() >= crypto_pwhash_STRBYTES ||
        hash.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::string terminated(hash);
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

} // namespace platform
