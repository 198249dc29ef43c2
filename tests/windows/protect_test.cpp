// The Data Protection API under the vault.
#include "core/base64.h"
#include "core/vault.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsProtectTest, RoundTripAndWrongEntropy) {
    const std::string sealed = platform::protect("geheim wört", "Korvanel.Wartorium.v01", true);
    EXPECT_EQ(platform::unprotect(sealed, "Korvanel.Wartorium.v01"), "geheim wört");
    // Unprotecting must throw here. A normal return reaches the failure below, so a call that
    // ignored the entropy could not pass unnoticed.
    try {
        platform::unprotect(sealed, "Korvanel.Wartorium.v02");
        ADD_FAILURE() << "opened with other entropy";
    } catch (const platform::OsError& error) {
        // 13 is ERROR_INVALID_DATA. The rfind from position 0 yields 0 only when the message
        // starts with that prefix.
        EXPECT_EQ(error.code(), 13U);
        EXPECT_EQ(std::string(error.what()).rfind("[WinError 13] ", 0), 0U);
    }
}

TEST(WindowsVaultTest, PasswordsComeBackAndEveryTokenDiffers) {
    for (const std::string plain : {"Grüße, Jürgen € 漢字", "  blanks  "}) {
        const std::string first = vault::encrypt(plain, false);
        const std::string second = vault::encrypt(plain, false);
        // Equal passwords give different tokens, so tokens cannot be compared to find out whether
        // two passwords match.
        EXPECT_NE(first, second);
        EXPECT_EQ(vault::decrypt(first), plain);
        EXPECT_EQ(vault::decrypt(second), plain);
    }
}

TEST(WindowsVaultTest, DamagedOrInvalidTokensFailAsSystemErrors) {
    std::string sealed = *base64::decode(vault::encrypt("geheim", false));
    // Flipping one bit keeps the length, and encoding again gives well-formed Base64, so the
    // failure has to come from opening the blob.
    sealed[sealed.size() - 5] = static_cast<char>(sealed[sealed.size() - 5] ^ 1);
    for (const std::string& token : {base64::encode(sealed), std::string("QUJD"),
                                     std::string("QQ="), base64::encode(std::string(3, '\0'))}) {
        EXPECT_THROW(vault::decrypt(token), platform::OsError) << token;
    }
}

} // namespace
