#include "common/credentials.h"

#include "win/wide.h"
#include "win/win_error.h"
#include "win/wipe.h"

// windows.h comes first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

namespace platform {

// The entry that `cmdkey /generic:{target} /user:{user} /pass:{secret}` would write: generic,
// the password as UTF-16 without terminator; but kept for the log-on session only, so that it
// never reaches the disk or a roaming profile. The Remote Desktop client reads it all the same.
void store_generic_credential(const std::string& target, const std::string& user,
                              const std::string& secret) {
    std::wstring wide_target = win::widen(target);
    std::wstring wide_user = win::widen(user);
    std::wstring wide_secret;
    win::WipedOnExit wiped(wide_secret);
    win::widen_into(secret, wide_secret);

    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = wide_target.data();
    credential.UserName = wide_user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(wide_secret.size() * sizeof(wchar_t));
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(wide_secret.data());
    credential.Persist = CRED_PERSIST_SESSION;
    if (!CredWriteW(&credential, 0)) {
        throw win::last_error();
    }
}

void remove_generic_credential(const std::string& target) {
    if (!CredDeleteW(win::widen(target).c_str(), CRED_TYPE_GENERIC, 0) &&
        GetLastError() != ERROR_NOT_FOUND) {
        throw win::last_error();
    }
}

} // namespace platform
