#include "core/failure_text.h"
#include "platform/platform.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <system_error>

namespace {

// The German sentence first, then the system's own text for support.
void expect_told(const std::exception& error, const std::string& sentence) {
    const std::string text = failure_text::for_user(error);
    SCOPED_TRACE(text);
    EXPECT_TRUE(text.starts_with(sentence));
    EXPECT_TRUE(text.ends_with("\n\nMeldung des Systems: " + std::string(error.what())));
}

TEST(FailureText, SQLiteFailuresGetAGermanSentence) {
    const struct {
        int code;
        const char* text;
        const char* sentence;
    } cases[] = {
        {SQLITE_FULL, "database or disk is full", "Der Datenträger ist voll."},
        {SQLITE_READONLY, "attempt to write a readonly database",
         "Die Datei oder der Datenträger ist schreibgeschützt."},
        {SQLITE_NOTADB, "file is not a database", "Die Datei ist keine Datenbank dieses Programms"},
        {SQLITE_BUSY, "database is locked",
         "Die Datei wird gerade von einem anderen Programm benutzt."},
        {SQLITE_CORRUPT, "database disk image is malformed", "Die Datenbankdatei ist beschädigt."},
        {SQLITE_CANTOPEN, "unable to open database file",
         "Die Datenbankdatei kann nicht geöffnet werden"},
        {SQLITE_IOERR, "disk I/O error", "Die Datei konnte nicht gelesen oder geschrieben werden."},
        {SQLITE_ERROR, "no such table: customers", "Die Datenbank hat nicht den Aufbau"},
        // The online backup reports the extended code in place of the primary one.
        {SQLITE_IOERR_WRITE, "disk I/O error",
         "Die Datei konnte nicht gelesen oder geschrieben werden."},
    };
    for (const auto& [code, text, sentence] : cases) {
        expect_told(SQLite::Exception(text, code), sentence);
    }
}

TEST(FailureText, SystemFailuresGetAGermanSentence) {
    const struct {
        unsigned long code;
        const char* sentence;
    } windows_codes[] = {
        {112, "Der Datenträger ist voll."},
        {5, "Der Zugriff wurde verweigert"},
        {32, "Die Datei wird gerade von einem anderen Programm benutzt."},
        {19, "Die Datei oder der Datenträger ist schreibgeschützt."},
        {3, "Die Datei oder der Ordner wurde nicht gefunden."},
        {193, "Die Datei ist kein Programm, das Windows starten kann."},
    };
    for (const auto& [code, sentence] : windows_codes) {
        expect_told(platform::OsError(code, "[WinError " + std::to_string(code) + "] text"),
                    sentence);
    }
    const struct {
        std::errc code;
        const char* sentence;
    } filesystem_codes[] = {
        {std::errc::no_space_on_device, "Der Datenträger ist voll."},
        {std::errc::read_only_file_system, "Die Datei oder der Datenträger ist schreibgeschützt."},
        {std::errc::permission_denied, "Der Zugriff wurde verweigert"},
        {std::errc::no_such_file_or_directory, "Die Datei oder der Ordner wurde nicht gefunden."},
    };
    for (const auto& [code, sentence] : filesystem_codes) {
        expect_told(std::filesystem::filesystem_error("cannot copy", std::make_error_code(code)),
                    sentence);
    }
}

TEST(FailureText, OwnMessagesAndUnknownFailuresStandAlone) {
    const std::runtime_error own("Zeile 3 hat 4 Zellen, die Kopfzeile nur 3.");
    EXPECT_EQ(failure_text::explanation(own), "");
    EXPECT_EQ(failure_text::for_user(own), own.what());

    const SQLite::Exception constraint("NOT NULL constraint failed: customers.name",
                                       SQLITE_CONSTRAINT);
    EXPECT_EQ(failure_text::for_user(constraint), constraint.what());
    const platform::OsError protection(13, "[WinError 13] Der geschützte Text ist beschädigt.");
    EXPECT_EQ(failure_text::for_user(protection), protection.what());
}

// What the real calls raise reaches its sentence: a missing folder for SQLite and for the
// platform's file writing.
TEST(FailureText, RealFailuresOfSQLiteAndTheSystemAreRecognised) {
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "wartorium-fehlt" / "ordner" / "x.db";
    try {
        SQLite::Database(platform::path_to_utf8(missing), SQLite::OPEN_READWRITE);
        FAIL() << "no error";
    } catch (const SQLite::Exception& error) {
        EXPECT_TRUE(failure_text::explanation(error).starts_with("Die Datenbankdatei kann nicht"));
    }
    try {
        platform::write_file_synced(missing, "x");
        FAIL() << "no error";
    } catch (const platform::OsError& error) {
        EXPECT_TRUE(failure_text::explanation(error).starts_with("Die Datei oder der Ordner"));
    }
}

} // namespace
