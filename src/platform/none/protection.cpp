// A build without any protection backend: nothing can be protected.
#include "common/os_error.h"
#include "platform/platform.h"

namespace platform {

bool protection_available() {
    return false;
}

std::string protect(std::string_view, std::string_view, bool) {
    throw os_error(ERROR_CODE_NOT_SUPPORTED, "Keine Verschlüsselung verfügbar.");
}

std::string unprotect(std::string_view, std::string_view) {
    throw os_error(ERROR_CODE_NOT_SUPPORTED, "Keine Verschlüsselung verfügbar.");
}

void set_key_keeper(std::shared_ptr<KeyKeeper>) {}

std::string protection_description() {
    return "Kann auf diesem System nicht verschlüsselt werden.";
}

} // namespace platform
