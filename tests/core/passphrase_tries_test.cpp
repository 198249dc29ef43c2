// Wrong passphrases in a row: three go at once, the next waits 30 s after the last wrong one.
#include "core/team/passphrase_tries.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;
using Tries = team::PassphraseTries;

TEST(PassphraseTriesTest, TheFourthTryWaitsUntilThePauseIsOver) {
    Tries tries;
    const Tries::Clock::time_point start{};
    for (int i = 0; i < 2; ++i) {
        tries.wrong(start + seconds(i));
        EXPECT_EQ(tries.wait_left(start + seconds(i)), seconds(0)) << i;
    }
    tries.wrong(start + seconds(2));
    EXPECT_EQ(tries.wait_left(start + seconds(2)), seconds(30));
    EXPECT_EQ(tries.wait_left(start + seconds(12)), seconds(20));
    EXPECT_EQ(tries.wait_left(start + seconds(31) + std::chrono::milliseconds(500)), seconds(1));
    EXPECT_EQ(tries.wait_left(start + seconds(32)), seconds(0));
    // Another wrong one after the pause waits again, counted from it.
    tries.wrong(start + seconds(40));
    EXPECT_EQ(tries.wait_left(start + seconds(40)), seconds(30));
}

TEST(PassphraseTriesTest, ARightOneStartsTheCountAfresh) {
    Tries tries;
    const Tries::Clock::time_point start{};
    tries.wrong(start);
    tries.wrong(start);
    tries.right();
    tries.wrong(start);
    tries.wrong(start);
    EXPECT_EQ(tries.wait_left(start), seconds(0));
    tries.wrong(start);
    EXPECT_EQ(tries.wait_left(start), seconds(30));
}

} // namespace
