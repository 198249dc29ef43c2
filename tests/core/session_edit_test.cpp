#include "core/db/sessions.h"
#include "core/session_edit.h"
#include "support/local_zone.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using time_stamp::Stamp;

// Zurich: +1 h in winter, +2 h in summer.
class SessionEditTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::expect_central_european_time(); }

    testing_support::LocalZone zone{"Europe/Zurich"};
    // The moment the checks take for now: 21 December 2026, 14:05:30 in Zurich.
    const time_stamp::Moment now = Stamp::read("2026-12-21T14:05:30", 60)->moment();
};

struct EndCase {
    const char* name;
    std::optional<const char*> started; // nothing: a start that cannot be read
    const char* typed;
    // The stored end and its offset, or a piece of the message.
    const char* expected;
    int offset = 0;
};

TEST_F(SessionEditTest, TypedEndsAreNotBeforeTheStartNorInTheFuture) {
    const EndCase cases[] = {
        {"a minute after the start", "2026-12-21T09:10:58", "21.12.2026 09:11",
         "2026-12-21T09:11:00", 60},
        {"blanks around", "2026-12-21T09:10:58", "  21.12.2026 09:11 ", "2026-12-21T09:11:00", 60},
        // Killed in its first minute: it ended as it began, never before.
        {"in the start's minute", "2026-12-21T09:10:58", "21.12.2026 09:10", "2026-12-21T09:10:58",
         60},
        {"equal to the start", "2026-12-21T09:10:00", "21.12.2026 09:10", "2026-12-21T09:10:00",
         60},
        {"before the start", "2026-12-21T09:10:58", "21.12.2026 09:09",
         "Das Ende (21.12.2026 09:09) darf nicht vor dem Start (21.12.2026 09:10) liegen."},
        {"the current minute", "2026-12-21T09:10:58", "21.12.2026 14:05", "2026-12-21T14:05:00",
         60},
        {"the next minute", "2026-12-21T09:10:58", "21.12.2026 14:06",
         "Das Ende (21.12.2026 14:06) liegt in der Zukunft."},
        {"in summer time", "2026-07-01T08:00:00", "01.07.2026 09:00", "2026-07-01T09:00:00", 120},
        {"a word", "2026-12-21T09:10:58", "morgen",
         "„morgen“ ist keine gültige Zeit. Bitte als TT.MM.JJJJ HH:MM eingeben."},
        {"no such day", "2026-02-01T09:00:00", "31.02.2026 10:00", "keine gültige Zeit"},
        {"no such hour", "2026-12-21T09:10:58", "21.12.2026 24:00", "keine gültige Zeit"},
        {"stored form", "2026-12-21T09:10:58", "2026-12-21 09:11", "keine gültige Zeit"},
        {"nothing", "2026-12-21T09:10:58", " ", "Bitte die Zeit als TT.MM.JJJJ HH:MM eingeben."},
        {"unreadable start", std::nullopt, "21.12.2026 09:11", "2026-12-21T09:11:00", 60},
        {"unreadable start, future", std::nullopt, "22.12.2026 09:00", "in der Zukunft"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Stamp> started =
            c.started ? Stamp::read(*c.started) : std::optional<Stamp>();
        ASSERT_EQ(started.has_value(), c.started.has_value());
        const session_edit::Reading end = session_edit::read_end(c.typed, started, now);
        if (c.offset != 0) {
            ASSERT_TRUE(end.stamp) << end.problem;
            EXPECT_EQ(end.stamp->text(), c.expected);
            EXPECT_EQ(end.stamp->offset_minutes(), c.offset);
            EXPECT_EQ(end.problem, "");
        } else {
            EXPECT_FALSE(end.stamp);
            EXPECT_NE(end.problem.find(c.expected), std::string::npos) << end.problem;
        }
    }
}

TEST_F(SessionEditTest, EndsCountToTheMinuteAndTheHourThatComesTwiceReadsAfterTheStart) {
    const Stamp started = *Stamp::read("2026-12-21T09:10:58");
    EXPECT_NE(session_edit::end_problem(started, started, now), "");
    EXPECT_EQ(session_edit::end_problem(started, *Stamp::read("2026-12-21T09:11:00"), now), "");
    // The hour that comes twice: an end typed in it is read after the start.
    const Stamp night = *Stamp::read("2026-10-25T02:40:00", 120);
    const session_edit::Reading end = session_edit::read_end("25.10.2026 02:10", night, now);
    ASSERT_TRUE(end.stamp) << end.problem;
    EXPECT_EQ(end.stamp->offset_minutes(), 60);
}

TEST_F(SessionEditTest, TheProposedEndCanBeTypedAndNeverLiesBeforeTheStart) {
    const Stamp started = *Stamp::read("2026-12-21T09:10:58");
    const auto proposed = [&](const Stamp& from, const char* proposal) {
        return session_edit::typed_end_from(from, *Stamp::read(proposal)).text();
    };
    // Killed at once: no record after the start, which itself is proposed by the log.
    EXPECT_EQ(proposed(started, "2026-12-21T09:10:58"), "2026-12-21T09:10:58");
    EXPECT_EQ(proposed(started, "2026-12-21T09:10:59"), "2026-12-21T09:10:58");
    EXPECT_EQ(proposed(started, "2026-12-21T09:11:30"), "2026-12-21T09:11:00");
    EXPECT_EQ(proposed(started, "2026-12-21T09:40:12"), "2026-12-21T09:40:00");
    // The proposal, shown to the minute, is read back as itself.
    const Stamp typed = session_edit::typed_end_from(started, started);
    const session_edit::Reading back =
        session_edit::read_end(session_edit::typed_text(typed), started, now);
    ASSERT_TRUE(back.stamp) << back.problem;
    EXPECT_EQ(back.stamp->text(), "2026-12-21T09:10:58");
    EXPECT_EQ(session_edit::typed_text(typed), "21.12.2026 09:10");
}

TEST_F(SessionEditTest, InvoicedAndRunningSessionsAreLocked) {
    db::Session session;
    EXPECT_EQ(session_edit::why_locked(session, false), "");
    EXPECT_NE(session_edit::why_locked(session, true).find("läuft noch"), std::string::npos);
    session.invoiced_at = "2026-12-21T10:00:00";
    EXPECT_EQ(session_edit::why_locked(session, false), db::SessionInvoiced().what());
    EXPECT_EQ(session_edit::why_locked(session, true), db::SessionInvoiced().what());
}

} // namespace
