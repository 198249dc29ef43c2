// The Data Protection API under the vault: its error for a wrong entropy.
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsProtectTest, RoundTripAndWrongEntropy) {
    const std::string sealed = platform::protect("geheim wört", "Korvanel.Wartorium.v01", true);
    EXPECT_EQ(platform::unprotect(sealed, "Korvanel.Wartorium.v01"), "geheim wört");
    try {
        platform::unprotect(sealed, "Korvanel.Wartorium.v02");
        ADD_FAILURE() << "opened with other entropy";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), 13U);
        EXPECT_EQ(std::string(error.what()).rfind("[WinError 13] ", 0), 0U);
    }
}

} // namespace
