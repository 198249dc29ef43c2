/*
 * Checks the text of log records and the rotation of the log files. The record tests look at the
 * formatted string alone; the rotation tests write through a RotatingLog into a temporary
 * directory and read the files back. Sizes for the rotation tests are worked out from a formatted
 * record, which works because the timestamp has a fixed width. That prefix takes 24 characters, so
 * the tests cut it off before comparing the rest.
 */
#include "core/logfile.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <regex>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

TEST(LogRecord, HasTimestampLevelMessageAndCrLf) {
    // The date takes 10 characters, the time 8 and the milliseconds 3; with two spaces and the
    // comma that makes 24 before the bracket. The comparison from position 24 also pins the place,
    // which a search alone would not.
    const std::regex form(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} \[(INFO|WARNING|ERROR)\] )");
    const struct {
        logfile::Level level;
        const char* name;
    } levels[] = {{logfile::Level::Info, "[INFO] "},
                  {logfile::Level::Warning, "[WARNING] "},
                  {logfile::Level::Error, "[ERROR] "}};
    for (const auto& [level, name] : levels) {
        const std::string record = logfile::format_record(level, "Verbindung ssh Jürg", {});
        SCOPED_TRACE(record);
        EXPECT_TRUE(std::regex_search(record, form));
        EXPECT_EQ(record.substr(24), std::string(name) + "Verbindung ssh Jürg\r\n");
    }
}

// A bare LF becomes CRLF, while a line end that is already CRLF is not doubled. The one at the end
// of the trace adds no empty line.
TEST(LogRecord, TraceFollowsOnItsOwnCrLfLines) {
    const std::string record = logfile::format_record(
        logfile::Level::Error, "Backup fehlgeschlagen", "line one\nline two\r\n");
    EXPECT_EQ(record.substr(24), "[ERROR] Backup fehlgeschlagen\r\nline one\r\nline two\r\n");
}

TEST(LogRecord, ControlCharactersInsideAMessageOrTraceLineAreEscaped) {
    // The line break in the first message must not start something that reads like a second
    // record. Unicode line separators are escaped too, but the backslashes of a Windows path stay
    // single. The literal is split before "Ende" because E is a hex digit and would be read as
    // part of the escape in front of it.
    const struct {
        std::string message;
        std::string written;
    } cases[] = {
        {"Verbindung anydesk Muster\r\n2024-01-01 00:00:00,000 [ERROR] Backup fehlgeschlagen",
         "Verbindung anydesk Muster\\r\\n2024-01-01 00:00:00,000 [ERROR] Backup fehlgeschlagen"},
        {"a\nb\tc\x1b[31md\x7f", "a\\nb\\tc\\x1b[31md\\x7f"},
        {"Zeile\xc2\x85weiter\xe2\x80\xa8und\xe2\x80\xa9"
         "Ende",
         "Zeile\\u0085weiter\\u2028und\\u2029Ende"},
        {"Jürg C:\\Daten\\x", "Jürg C:\\Daten\\x"},
    };
    for (const auto& [message, written] : cases) {
        const std::string record = logfile::format_record(logfile::Level::Info, message, {});
        EXPECT_EQ(record.substr(24), "[INFO] " + written + "\r\n");
    }
    // In a trace LF separates lines and is kept as a line end, whereas a lone CR or a form feed
    // inside a line is escaped.
    const std::string with_trace = logfile::format_record(
        logfile::Level::Error, "Backup fehlgeschlagen", "Art\nText\rmit\x0c");
    EXPECT_EQ(with_trace.substr(24), "[ERROR] Backup fehlgeschlagen\r\nArt\r\nText\\rmit\\x0c\r\n");
}

class RotatingLogTest : public ::testing::Test {
protected:
    TempDataDir temp;
    std::filesystem::path log = temp.root() / "app.log";
    // Appends the number after the whole name, as in app.log.1, instead of replacing the
    // extension.
    std::filesystem::path numbered(int n) const {
        auto name = log;
        name += "." + std::to_string(n);
        return name;
    }
};

TEST_F(RotatingLogTest, AppendsToTheExistingFile) {
    write_file(log, "old\r\n");
    logfile::RotatingLog(log).write(logfile::Level::Info, "neu");
    const std::string content = read_file(log);
    EXPECT_EQ(content.substr(0, 5), "old\r\n");
    EXPECT_EQ(content.substr(5 + 24), "[INFO] neu\r\n");
}

// Pins the boundary from both sides: a record that brings the file to limit - 1 bytes is appended,
// one that would bring it to the limit itself causes a rotation.
TEST_F(RotatingLogTest, RotatesWhenTheRecordWouldReachTheLimit) {
    const std::string record = logfile::format_record(logfile::Level::Info, "x", {});
    const size_t limit = logfile::RotatingLog::DEFAULT_MAX_BYTES;

    // One byte below the limit with the record: no rotation.
    write_file(log, std::string(limit - record.size() - 1, 'a'));
    logfile::RotatingLog(log).write(logfile::Level::Info, "x");
    EXPECT_EQ(std::filesystem::file_size(log), limit - 1);
    EXPECT_FALSE(std::filesystem::exists(numbered(1)));

    // Exactly reaching the limit rotates first, then writes into a fresh file.
    write_file(log, std::string(limit - record.size(), 'b'));
    logfile::RotatingLog(log).write(logfile::Level::Info, "x");
    EXPECT_EQ(std::filesystem::file_size(log), record.size());
    EXPECT_EQ(read_file(numbered(1)), std::string(limit - record.size(), 'b'));
}

// Rotating an empty file would gain nothing, since the record is too long for a fresh file as
// well. It is written whole instead of being cut or dropped.
TEST_F(RotatingLogTest, ARecordBeyondTheLimitGoesIntoAnEmptyFileUnrotated) {
    const std::string message(logfile::RotatingLog::DEFAULT_MAX_BYTES, 'x');
    write_file(log, "");
    logfile::RotatingLog rotating(log);
    rotating.write(logfile::Level::Error, message);
    EXPECT_FALSE(std::filesystem::exists(numbered(1)));
    EXPECT_NE(read_file(log).find(message), std::string::npos);

    // The next record finds the file full and rotates it.
    rotating.write(logfile::Level::Info, "danach");
    EXPECT_NE(read_file(numbered(1)).find(message), std::string::npos);
    EXPECT_NE(read_file(log).find("danach"), std::string::npos);
}

TEST_F(RotatingLogTest, KeepsAtMostThreeOldFilesNewestFirst) {
    // A record such as "eins" with its ten dots has 24 + 7 + 14 + 2 = 47 bytes, already over the
    // limit of 40. Each write after the first therefore rotates, and the fifth pushes "eins" out
    // past number 3.
    logfile::RotatingLog rotating(log, 40);
    for (const char* message : {"eins", "zwei", "drei", "vier", "fuenf"}) {
        rotating.write(logfile::Level::Info, std::string(message) + std::string(10, '.'));
    }
    EXPECT_NE(read_file(log).find("fuenf"), std::string::npos);
    EXPECT_NE(read_file(numbered(1)).find("vier"), std::string::npos);
    EXPECT_NE(read_file(numbered(2)).find("drei"), std::string::npos);
    EXPECT_NE(read_file(numbered(3)).find("zwei"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(numbered(4)));
}

} // namespace
