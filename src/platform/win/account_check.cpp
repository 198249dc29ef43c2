// The account's password, asked in the system's credential dialog and checked by a log-on.
#include "platform/platform.h"
#include "win/handle.h"
#include "win/wide.h"
#include "win/win_error.h"
#include "win/wipe.h"

// windows.h comes first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <wincred.h>
// clang-format on

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// CRED_PACK_PROTECTED_CREDENTIALS and CRED_PACK_GENERIC_CREDENTIALS of the Windows SDK, which
// mingw-w64's wincred.h lacks.
constexpr DWORD PACK_PROTECTED = 0x1;
constexpr DWORD PACK_GENERIC = 0x4;

// The user SID of the token's account.
std::vector<BYTE> user_sid_of(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        throw win::last_error();
    }
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    std::vector<BYTE> sid(GetLengthSid(user->User.Sid));
    if (!CopySid(static_cast<DWORD>(sid.size()), sid.data(), user->User.Sid)) {
        throw win::last_error();
    }
    return sid;
}

std::vector<BYTE> own_sid() {
    win::Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) {
        throw win::last_error();
    }
    return user_sid_of(token.get());
}

// The running account as "DOMAIN\name", as the dialog shows it.
std::wstring own_account_name() {
    std::vector<BYTE> sid = own_sid();
    wchar_t name[CREDUI_MAX_USERNAME_LENGTH + 1];
    wchar_t domain[CREDUI_MAX_DOMAIN_TARGET_LENGTH + 1];
    DWORD name_size = ARRAYSIZE(name);
    DWORD domain_size = ARRAYSIZE(domain);
    SID_NAME_USE use{};
    if (!LookupAccountSidW(nullptr, sid.data(), name, &name_size, domain, &domain_size, &use)) {
        throw win::last_error();
    }
    return std::wstring(domain) + L"\\" + name;
}

// The user name typed as "DOMAIN\name" or "name@domain" split for LogonUserW; a bare name is
// looked up by the system's rules.
void split_user(const std::wstring& typed, std::wstring& name, std::wstring& domain) {
    if (const size_t slash = typed.find(L'\\'); slash != std::wstring::npos) {
        domain = typed.substr(0, slash);
        name = typed.substr(slash + 1);
    } else {
        name = typed;
        domain.clear();
    }
}

} // namespace

bool account_check_available() {
    return true;
}

AccountAnswer account_answer_check(const void* packed, std::size_t size) {
    std::wstring user(CREDUI_MAX_USERNAME_LENGTH + 1, L'\0');
    std::wstring domain(CREDUI_MAX_DOMAIN_TARGET_LENGTH + 1, L'\0');
    std::wstring password(CREDUI_MAX_PASSWORD_LENGTH + 1, L'\0');
    const win::WipedOnExit wiped(password);
    DWORD user_size = static_cast<DWORD>(user.size());
    DWORD domain_size = static_cast<DWORD>(domain.size());
    DWORD password_size = static_cast<DWORD>(password.size());
    if (!CredUnPackAuthenticationBufferW(
            PACK_PROTECTED, const_cast<void*>(packed), static_cast<DWORD>(size), user.data(),
            &user_size, domain.data(), &domain_size, password.data(), &password_size)) {
        throw win::last_error();
    }
    user.resize(wcslen(user.c_str()));
    domain.resize(wcslen(domain.c_str()));
    std::wstring name = user;
    if (domain.empty()) {
        split_user(user, name, domain);
    }

    win::Handle token;
    if (!LogonUserW(name.c_str(), domain.empty() ? nullptr : domain.c_str(), password.c_str(),
                    LOGON32_LOGON_INTERACTIVE, LOGON32_PROVIDER_DEFAULT, token.out())) {
        const DWORD error = GetLastError();
        if (error == ERROR_LOGON_FAILURE) {
            return AccountAnswer::wrong;
        }
        throw win::windows_error(error);
    }
    // Another account's right password proves nothing about this one.
    const std::vector<BYTE> logged_on = user_sid_of(token.get());
    std::vector<BYTE> own = own_sid();
    return EqualSid(const_cast<BYTE*>(logged_on.data()), own.data()) ? AccountAnswer::right
                                                                     : AccountAnswer::wrong;
}

AccountAnswer ask_account_password(std::intptr_t owner_window, const std::string& caption,
                                   const std::string& message) {
    const std::wstring wide_caption = win::widen(caption);
    const std::wstring wide_message = win::widen(message);
    CREDUI_INFOW info{};
    info.cbSize = sizeof info;
    info.hwndParent = reinterpret_cast<HWND>(owner_window);
    info.pszCaptionText = wide_caption.c_str();
    info.pszMessageText = wide_message.c_str();

    // The account's name filled in, the password left for the user; without it where it cannot
    // be packed.
    std::wstring account = own_account_name();
    wchar_t empty_password[] = L"";
    DWORD in_size = 0;
    CredPackAuthenticationBufferW(PACK_GENERIC, account.data(), empty_password, nullptr, &in_size);
    std::vector<BYTE> in(in_size);
    if (in_size == 0 || !CredPackAuthenticationBufferW(PACK_GENERIC, account.data(), empty_password,
                                                       in.data(), &in_size)) {
        in.clear();
    }
    in.resize(std::min<std::size_t>(in.size(), in_size));

    ULONG package = 0;
    void* out = nullptr;
    ULONG out_size = 0;
    BOOL save = FALSE;
    const DWORD result = CredUIPromptForWindowsCredentialsW(
        &info, 0, &package, in.empty() ? nullptr : in.data(), static_cast<ULONG>(in.size()), &out,
        &out_size, &save, CREDUIWIN_ENUMERATE_CURRENT_USER | CREDUIWIN_GENERIC);
    if (result == ERROR_CANCELLED) {
        return AccountAnswer::cancelled;
    }
    if (result != ERROR_SUCCESS) {
        throw win::windows_error(result);
    }
    struct Answer {
        void* bytes;
        ULONG size;
        ~Answer() {
            SecureZeroMemory(bytes, size);
            CoTaskMemFree(bytes);
        }
    } const answer{out, out_size};
    return account_answer_check(answer.bytes, answer.size);
}

} // namespace platform
