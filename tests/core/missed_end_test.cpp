#include "core/missed_end.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::write_file;

namespace {

class MissedEndTest : public ::testing::Test {
protected:
    // The proposed end's text for stamps without offset.
    static std::string proposed(const char* started, std::optional<const char*> until,
                                const std::filesystem::path& log) {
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

    EXPECT_EQ(proposed("2024-05-02T08:00:00", "2024-05-03T10:00:00", log), "2024-05-02T09:30:00");
    EXPECT_EQ(proposed("2024-05-02T08:00:00", std::nullopt, log), "2024-05-03T10:00:00");
    EXPECT_EQ(proposed("2024-05-04T08:00:00", std::nullopt, log), "2024-05-04T08:00:00");
    EXPECT_EQ(proposed("2024-05-02T08:00:00", std::nullopt, temp.root() / "fehlt.log"),
              "2024-05-02T08:00:00");
}

} // namespace
