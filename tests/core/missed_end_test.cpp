/*
 * Checks which end is proposed for a run whose end was not recorded, taken from the log records
 * between its start and an optional limit. Each test writes a log, asks for a proposal and
 * compares the resulting stamp. Log times carry no offset, so the second test also checks the
 * offset chosen when local time repeats an hour.
 */
#include "core/missed_end.h"
#include "support/local_zone.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::write_file;

namespace {

class MissedEndTest : public ::testing::Test {
protected:
    // The proposed end's text for stamps without offset.
    static std::string proposed(const char* started, std::optional<const char*> until,
                                const std::filesystem::path& log) {
        // No until means no limit. The start is dereferenced without a check, so callers must pass
        // a stamp that can be read.
        const std::optional<time_stamp::Stamp> limit =
            until ? time_stamp::Stamp::read(*until) : std::nullopt;
        return missed_end::proposed_end(*time_stamp::Stamp::read(started), limit, log).text();
    }

    testing_support::TempDataDir temp;
    std::filesystem::path log = temp.root() / "wartorium.log";
};

TEST_F(MissedEndTest, TheLastRecordOfTheRunIsProposedAndTheStartWithoutOne) {
    write_file(log, "2024-05-02 07:59:00,100 [INFO] Verbindung rdp Vorher\r\n"
                    "2024-05-02 08:00:00,000 [INFO] Verbindung rdp Huber\r\n"
                    "2024-05-02 09:14:59,999 [ERROR] Backup fehlgeschlagen\r\n"
                    "  Ablauf mit 2024-05-02 23:00:00 im Text\r\n"
                    "2024-05-03 10:00:00,000 [INFO] Verbindung rdp Später\r\n");
    // Rotated copies count too.
    write_file(temp.root() / "wartorium.log.2", "2024-05-02 09:30:00,000 [INFO] älter\r\n");

    // The limit equals the time of the last record, which is left out. The rotated copy's 09:30
    // then beats 09:14:59, and the 23:00 inside the indented line is not a record. Without a limit
    // the record of the next day wins; with nothing after the start, or no log, the start itself
    // comes back.
    EXPECT_EQ(proposed("2024-05-02T08:00:00", "2024-05-03T10:00:00", log), "2024-05-02T09:30:00");
    EXPECT_EQ(proposed("2024-05-02T08:00:00", std::nullopt, log), "2024-05-03T10:00:00");
    EXPECT_EQ(proposed("2024-05-04T08:00:00", std::nullopt, log), "2024-05-04T08:00:00");
    EXPECT_EQ(proposed("2024-05-02T08:00:00", std::nullopt, temp.root() / "fehlt.log"),
              "2024-05-02T08:00:00");
}

// Summer time in Zurich ends on 2026-10-25 at 03:00 (01:00 UTC): the hour from 02:00 comes
// twice, and the log's records, without offset, stand in time order through both.
TEST_F(MissedEndTest, RecordsOfTheHourThatComesTwiceCountInTheOrderWritten) {
    testing_support::LocalZone zone("Europe/Zurich");
    testing_support::expect_central_european_time();
    // The step back from 02:45 to 02:05 is the only sign that the second pass through the hour has
    // begun.
    write_file(log, "2026-10-25 02:35:00,000 [INFO] Verbindung rdp Vorher\r\n"
                    "2026-10-25 02:45:00,000 [INFO] Verbindung rdp Huber\r\n"
                    "2026-10-25 02:05:00,000 [INFO] Backup erstellt\r\n"
                    "2026-10-25 02:15:00,000 [INFO] Verbindung rdp Später\r\n");
    // Offset 120 puts the start in the first pass, at 00:40 UTC. The record of 02:15 belongs to
    // the second pass, at 01:15 UTC, and is later although its clock time is smaller.
    const time_stamp::Stamp started = *time_stamp::Stamp::read("2026-10-25T02:40:00", 120);

    const time_stamp::Stamp last = missed_end::proposed_end(started, std::nullopt, log);
    EXPECT_EQ(last.text(), "2026-10-25T02:15:00");
    EXPECT_EQ(last.offset_minutes(), 60);
    // The limit is 01:10 UTC, between the last two records at 01:05 and 01:15 UTC, so the earlier
    // of them is proposed.
    const time_stamp::Stamp before_next =
        missed_end::proposed_end(started, time_stamp::Stamp::read("2026-10-25T02:10:00", 60), log);
    EXPECT_EQ(before_next.text(), "2026-10-25T02:05:00");
    EXPECT_EQ(before_next.offset_minutes(), 60);
}

} // namespace
