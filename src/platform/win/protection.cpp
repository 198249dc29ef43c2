#include "platform/platform.h"
#include "win/win_error.h"

// windows.h comes first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on

namespace platform {

namespace {

DATA_BLOB blob_of(std::string_view bytes) {
    return DATA_BLOB{static_cast<DWORD>(bytes.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// Copies the platform's output and frees it; a clear text is wiped first.
std::string take(DATA_BLOB& output, bool secret) {
    std::string result(reinterpret_cast<const char*>(output.pbData), output.cbData);
    if (secret) {
        SecureZeroMemory(output.pbData, output.cbData);
    }
    LocalFree(output.pbData);
    return result;
}

} // namespace

bool protection_available() {
    return true;
}

// DPAPI keys belong to the user's account; there is no key file to lose.
std::string protect(std::string_view data, std::string_view entropy, bool) {
    DATA_BLOB input = blob_of(data);
    DATA_BLOB salt = blob_of(entropy);
    DATA_BLOB output{};
    if (!CryptProtectData(&input, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output)) {
        throw win::last_error();
    }
    return take(output, /*secret=*/false);
}

std::string unprotect(std::string_view data, std::string_view entropy) {
    DATA_BLOB input = blob_of(data);
    DATA_BLOB salt = blob_of(entropy);
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output)) {
        throw win::last_error();
    }
    return take(output, /*secret=*/true);
}

// DPAPI keeps its keys itself.
void set_key_keeper(std::shared_ptr<KeyKeeper>) {}

std::string protection_description() {
    return "Wird mit Windows-DPAPI verschlüsselt und nur für deinen Windows-Benutzer lesbar "
           "gespeichert.";
}

} // namespace platform
