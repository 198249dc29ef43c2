// The RDP credential written with CredWriteW for the log-on session, read back with CredReadW,
// and removed with CredDeleteW.
#include "core/connectors/connectors.h"
#include "core/connectors/rdp_credential.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
// windows.h comes first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

using testing_support::Record;
using testing_support::Recorders;

namespace {

// The hosts are this test's own: the credential store is the user's, which the other test
// programs running at the same time use as well.

struct Stored {
    std::wstring user;
    std::wstring secret;
    DWORD persist = 0;
};

std::optional<Stored> read_credential(const wchar_t* target) {
    CREDENTIALW* credential = nullptr;
    if (!CredReadW(target, CRED_TYPE_GENERIC, 0, &credential)) {
        return std::nullopt;
    }
    Stored stored{credential->UserName,
                  std::wstring(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                               credential->CredentialBlobSize / sizeof(wchar_t)),
                  credential->Persist};
    CredFree(credential);
    CredDeleteW(target, CRED_TYPE_GENERIC, 0);
    return stored;
}

TEST(WindowsCredentialTest, AGenericCredentialForTheLogOnSessionOnly) {
    platform::write_generic_credential("TERMSRV/credtest01", "CORP\\admin", "pässwort \"1\"");
    const auto stored = read_credential(L"TERMSRV/credtest01");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->user, L"CORP\\admin");
    EXPECT_EQ(stored->secret, L"pässwort \"1\"");
    EXPECT_EQ(stored->persist, static_cast<DWORD>(CRED_PERSIST_SESSION));
}

TEST(WindowsCredentialTest, ForgettingAConnectionDeletesItsCredential) {
    platform::write_generic_credential("TERMSRV/credtest03", "admin", "pw");
    connectors::forget_credential("rdp", " credtest03:3390 ");
    EXPECT_FALSE(read_credential(L"TERMSRV/credtest03"));
    // Nothing stored: no error.
    connectors::forget_credential("rdp", "credtest03");
    platform::delete_generic_credential("TERMSRV/credtest03");
}

TEST(WindowsCredentialTest, RdpWritesTheCredentialOnlyWithUserAndPassword) {
    struct Case {
        const char* user;
        const char* password;
        bool written;
    };
    for (const Case c :
         {Case{"admin", "pw", true}, Case{"admin", "", false}, Case{"", "pw", false}}) {
        Recorders recorders;
        // Wine has no mstsc.
        ASSERT_TRUE(recorders.install_system_program("mstsc"));
        connectors::connect("rdp", " credtest02:3390 ", c.user, c.password);
        EXPECT_EQ(recorders.wait_for(1),
                  (std::vector<Record>{{"mstsc", {"/v:credtest02:3390"}, ""}}));
        const auto stored = read_credential(L"TERMSRV/credtest02");
        ASSERT_EQ(stored.has_value(), c.written) << c.user << "/" << c.password;
        if (stored) {
            EXPECT_EQ(stored->secret, L"pw");
        }
    }
}

TEST(WindowsCredentialTest, AnyDeskGetsThePasswordThroughItsInput) {
    // The settings store stays with the data folder of its first use: the run's.
    static testing_support::TempDataDir data;
    Recorders recorders;
    const auto anydesk = recorders.install_at(recorders.root() / "Any Desk" / "AnyDesk.exe");
    settings::set(settings::PATHS, {{"anydesk", platform::path_to_utf8(anydesk)}});
    connectors::connect("anydesk", "123 456 789", "", "geheim wört");
    EXPECT_EQ(
        recorders.wait_for(1),
        (std::vector<Record>{{"AnyDesk", {"123456789", "--with-password"}, "geheim wört\n"}}));
}

} // namespace
