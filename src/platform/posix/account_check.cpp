// The desktops of POSIX systems give a program no dialog that checks the account's password.
#include "common/os_error.h"
#include "platform/platform.h"

namespace platform {

namespace {
OsError not_available() {
    return os_error(ERROR_CODE_NOT_SUPPORTED,
                    "Das Passwort des Kontos lässt sich auf diesem System nicht prüfen.");
}
} // namespace

bool account_check_available() {
    return false;
}

AccountAnswer ask_account_password(std::intptr_t, const std::string&, const std::string&) {
    throw not_available();
}

AccountAnswer account_answer_check(const void*, std::size_t) {
    throw not_available();
}

} // namespace platform
