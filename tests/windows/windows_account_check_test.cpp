// The check of the account's password: an answer packed as the system's credential dialog packs
// it, unpacked and tried by a log-on. The dialog itself waits for a person and is not shown here.
// Wine has no such dialog (it answers 120, not implemented), and its packing, unpacking and
// log-on are stand-ins that report success for anything, the log-on with a token that is no
// handle: there, what matters is that no answer passes as right.
#include "platform/platform.h"

#include <gtest/gtest.h>
// windows.h comes first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> packed(std::wstring user, std::wstring password) {
    std::vector<BYTE> buffer(4096);
    DWORD size = static_cast<DWORD>(buffer.size());
    EXPECT_TRUE(
        CredPackAuthenticationBufferW(0, user.data(), password.data(), buffer.data(), &size));
    buffer.resize(size);
    return buffer;
}

// The answer, or nothing when the check failed.
std::optional<platform::AccountAnswer> checked(const std::vector<BYTE>& answer) {
    try {
        return platform::account_answer_check(answer.data(), answer.size());
    } catch (const platform::OsError&) {
        return std::nullopt;
    }
}

std::wstring own_user() {
    wchar_t name[256];
    DWORD size = ARRAYSIZE(name);
    EXPECT_TRUE(GetUserNameW(name, &size));
    return name;
}

TEST(AccountCheckTest, WindowsOffersTheCheck) {
    EXPECT_TRUE(platform::account_check_available());
}

TEST(AccountCheckTest, AnAnswerThatDoesNotUnpackIsAnError) {
    const BYTE garbage[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_THROW(platform::account_answer_check(garbage, sizeof garbage), platform::OsError);
}

TEST(AccountCheckTest, AWrongPasswordOrAnotherAccountIsNoProof) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {own_user(), L"sicher nicht das Passwort 7f3a"},
        {L".\\" + own_user(), L"sicher nicht das Passwort 7f3a"},
        {L"wartorium-niemand-" + std::to_wstring(GetCurrentProcessId()), L"x"},
        {L"", L""},
    };
    for (const auto& [user, password] : cases) {
        const std::optional<platform::AccountAnswer> answer = checked(packed(user, password));
        EXPECT_NE(answer, platform::AccountAnswer::right);
        EXPECT_NE(answer, platform::AccountAnswer::cancelled);
    }
}

} // namespace
