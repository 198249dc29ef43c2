// The lock over the stored passwords, on a clock the test moves, and its settings in
// settings.json.
#include "core/password_lock.h"
#include "core/password_lock_settings.h"
#include "core/settings.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

// The first two steps act on the lock, the last two only check its state.
enum class Step { input, unlock, locked, open };

struct At {
    std::chrono::seconds when; // since the lock was made
    Step step;
};

// A lock's settings and the steps run on it. Times count from the start of the case, not from the
// step before, and are expected in ascending order except where a case turns the clock back.
struct LockCase {
    const char* name;
    bool on;
    std::chrono::minutes limit;
    std::vector<At> steps;
};

// The limit itself already counts as idle. In the longest case input at 10 min keeps the lock open
// until 25 min, input at 24 min moves that to 39 min, and at exactly 39 min it is closed. Input at
// 20 min comes after the 15 minutes have passed and changes nothing. With the clock back from 10
// to 9 min the idle time would be negative, which closes the lock too.
const LockCase LOCK_CASES[] = {
    {"closed from the start, input opens nothing",
     true,
     15min,
     {{0s, Step::locked}, {60s, Step::input}, {61s, Step::locked}}},
    {"open after the unlock until just before the limit",
     true,
     15min,
     {{0s, Step::unlock}, {0s, Step::open}, {15min - 1s, Step::open}}},
    {"closed exactly at the limit", true, 15min, {{0s, Step::unlock}, {15min, Step::locked}}},
    {"input starts the idle time anew",
     true,
     15min,
     {{0s, Step::unlock},
      {10min, Step::input},
      {24min, Step::open},
      {24min, Step::input},
      {39min - 1s, Step::open},
      {39min, Step::locked}}},
    {"input after the idle time does not reopen it",
     true,
     15min,
     {{0s, Step::unlock}, {20min, Step::input}, {20min, Step::locked}, {21min, Step::locked}}},
    {"a right answer opens it again",
     true,
     15min,
     {{0s, Step::unlock}, {30min, Step::locked}, {30min, Step::unlock}, {44min, Step::open}}},
    {"one minute at the smallest setting",
     true,
     1min,
     {{0s, Step::unlock}, {59s, Step::open}, {60s, Step::locked}}},
    {"a clock that went back counts as idle",
     true,
     15min,
     {{10min, Step::unlock}, {9min, Step::locked}}},
    {"off: never locked", false, 15min, {{0s, Step::open}, {10h, Step::open}}},
};

TEST(PasswordLockTest, ClosesAfterTheIdleTimeAndOpensOnlyByTheUnlock) {
    for (const LockCase& lock_case : LOCK_CASES) {
        SCOPED_TRACE(lock_case.name);
        const std::chrono::system_clock::time_point start{1'700'000'000s};
        std::chrono::system_clock::time_point now = start;
        // The lock reads the time through a reference to now, so hours pass without waiting. now
        // is declared first and so outlives the lock.
        PasswordLock lock([&now] { return now; });
        lock.configure(lock_case.on, lock_case.limit);
        for (const At& at : lock_case.steps) {
            // The clock moves before the step runs, so an action and a check given the same time
            // see the same moment.
            now = start + at.when;
            SCOPED_TRACE(at.when.count());
            switch (at.step) {
            case Step::input:
                lock.note_input();
                break;
            case Step::unlock:
                lock.unlock();
                break;
            case Step::locked:
                EXPECT_TRUE(lock.locked());
                break;
            case Step::open:
                EXPECT_FALSE(lock.locked());
                break;
            }
        }
    }
}

// configure() takes effect without a new unlock or input. After the unlock 10 minutes pass, which
// is inside the limit of 15 but beyond the new limit of 5, so the same idle time is judged again.
TEST(PasswordLockTest, TurningItOnOrShorteningTheLimitAppliesAtOnce) {
    std::chrono::system_clock::time_point now{1'700'000'000s};
    PasswordLock lock([&now] { return now; });
    lock.configure(false, 15min);
    EXPECT_FALSE(lock.locked());
    lock.configure(true, 15min);
    EXPECT_TRUE(lock.locked()) << "never unlocked";

    lock.unlock();
    now += 10min;
    EXPECT_FALSE(lock.locked());
    lock.configure(true, 5min);
    EXPECT_TRUE(lock.locked());
}

class PasswordLockSettingsTest : public ::testing::Test {
protected:
    // Writes the file first and then opens a new store, so each call starts from the given JSON
    // alone and nothing from an earlier case remains.
    password_lock::Setting loaded(const std::string& json, bool team_mode) {
        write_file(file, json);
        settings::Store store(file);
        return password_lock::load(store, team_mode);
    }

    TempDataDir temp;
    // Built from temp, so it must stay declared after it; members are initialized in the order of
    // their declaration.
    std::filesystem::path file = temp.root() / "settings.json";
};

// The mode decides only whether the lock is on when nothing is stored; the minutes are 15 either
// way.
TEST_F(PasswordLockSettingsTest, AbsentIsOnInTeamModeOffLocallyWithFifteenMinutes) {
    EXPECT_EQ(loaded("{}", false), (password_lock::Setting{false, 15}));
    EXPECT_EQ(loaded("{}", true), (password_lock::Setting{true, 15}));
}

TEST_F(PasswordLockSettingsTest, SavedValuesReadBackAsMembersOfTheirOwn) {
    // 1 and 240 are the ends of the accepted range, 42 an ordinary value between them.
    const password_lock::Setting cases[] = {{true, 1}, {false, 240}, {true, 42}};
    for (const password_lock::Setting& saved : cases) {
        SCOPED_TRACE(saved.minutes);
        {
            // The store goes out of scope before the file is parsed, so the comparison looks at
            // what was saved and not at a value in memory.
            settings::Store store(file);
            password_lock::save(store, saved);
        }
        const settings::Value written = settings::Value::parse(read_file(file));
        EXPECT_EQ(written["password_lock"], saved.on);
        EXPECT_EQ(written["password_lock_minutes"], saved.minutes);
        settings::Store reread(file);
        // The mode passed is the opposite of the saved value. If load() fell back to the default,
        // on would come out wrong.
        EXPECT_EQ(password_lock::load(reread, !saved.on), saved);
    }
}

// The values are just outside the range (0 and 241), negative, fractional, too large for a 32-bit
// int, or of the wrong type. Nothing is converted or clamped: 1 is not taken as true, nor "15" as
// a number, and 241 becomes 15 and not 240.
TEST_F(PasswordLockSettingsTest, UnusableValuesGiveTheDefaults) {
    const char* cases[] = {
        R"({"password_lock": "ja", "password_lock_minutes": 0})",
        R"({"password_lock": 1, "password_lock_minutes": 241})",
        R"({"password_lock": null, "password_lock_minutes": -5})",
        R"({"password_lock": [], "password_lock_minutes": 7.5})",
        R"({"password_lock": {}, "password_lock_minutes": "15"})",
        R"({"password_lock_minutes": 99999999999999})",
        R"({"password_lock_minutes": null})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        // Loading in both modes shows that an unusable password_lock falls back to the mode's
        // default and not to a fixed value.
        EXPECT_EQ(loaded(json, true), (password_lock::Setting{true, 15}));
        EXPECT_EQ(loaded(json, false), (password_lock::Setting{false, 15}));
    }
}

} // namespace
