// Opens a stored password token with the Windows Data Protection API alone, to show that the
// program's vault keeps what DPAPI made: the token is Base64 of a CryptProtectData blob bound
// to the given entropy. Prints "opened: <text>" (exit 0) or "not opened: error <n>" (exit 1).
//   dpapi_open.exe <token> <entropy>
#include <cstdio>
#include <string>
#include <vector>

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <dpapi.h>
// clang-format on

namespace {

std::string narrow(const wchar_t* wide, UINT code_page) {
    const int size = WideCharToMultiByte(code_page, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(code_page, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::printf("usage: dpapi_open <token> <entropy>\n");
        return 2;
    }
    DWORD size = 0;
    if (!CryptStringToBinaryW(argv[1], 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) {
        std::printf("not opened: no Base64 (error %lu)\n", GetLastError());
        return 1;
    }
    std::vector<BYTE> sealed(size);
    CryptStringToBinaryW(argv[1], 0, CRYPT_STRING_BASE64, sealed.data(), &size, nullptr, nullptr);

    std::string entropy = narrow(argv[2], CP_UTF8);
    DATA_BLOB input{size, sealed.data()};
    DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(entropy.data())};
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output)) {
        std::printf("not opened: error %lu\n", GetLastError());
        return 1;
    }
    std::string plain(reinterpret_cast<const char*>(output.pbData), output.cbData);
    LocalFree(output.pbData);
    std::printf("opened: %s\n", plain.c_str());
    return 0;
}
