#include "core/vault.h"

#include "core/base64.h"
#include "core/secret.h"
#include "core/utf8.h"
#include "platform/common/os_error.h"
#include "platform/platform.h"

#include <string_view>

namespace vault {

namespace {

// Organisation, application and format version; it binds every stored password, so it never
// changes.
constexpr std::string_view ENTROPY = "Korvanel.Wartorium.v01";
static_assert(ENTROPY.size() == 22);

void require_backend() {
    if (!platform::protection_available()) {
        throw platform::OsError(platform::ERROR_CODE_NOT_SUPPORTED, "Der Tresor benötigt Windows.");
    }
}

platform::OsError unreadable() {
    return platform::os_error(platform::ERROR_CODE_INVALID_DATA,
                              "Der geschützte Text ist beschädigt.");
}

} // namespace

std::string encrypt(const std::string& plain, bool others_stored) {
    if (plain.empty()) {
        return {};
    }
    require_backend();
    return base64::encode(platform::protect(plain, ENTROPY, /*may_create_key=*/!others_stored));
}

std::string decrypt(const std::string& token) {
    if (token.empty()) {
        return {};
    }
    require_backend();
    const auto sealed = base64::decode(token);
    if (!sealed) {
        throw unreadable();
    }
    std::string plain = platform::unprotect(*sealed, ENTROPY);
    if (!utf8::is_valid(plain)) {
        secret::wipe(plain);
        throw unreadable();
    }
    return plain;
}

} // namespace vault
