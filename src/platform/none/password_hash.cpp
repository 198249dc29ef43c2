// A build without libsodium keeps no password hashes.
#include "common/os_error.h"
#include "platform/platform.h"

namespace platform {

bool password_hash_available() {
    return false;
}

std::string hash_password(std::string_view) {
    throw os_error(ERROR_CODE_NOT_SUPPORTED, "Passwörter lassen sich hier nicht verschlüsseln.");
}

bool password_matches_hash(std::string_view, std::string_view) {
    return false;
}

} // namespace platform
