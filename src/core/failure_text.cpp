#include "core/failure_text.h"

#include "core/db/sqlite_codes.h"
#include "platform/platform.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <string_view>
#include <system_error>

namespace failure_text {

namespace {

enum class Kind {
    None,
    DiskFull,
    ReadOnly,
    AccessDenied,
    InUse,
    NotADatabase,
    Damaged,
    WrongSchema,
    CannotOpen,
    NotFound,
    IoError,
    OutOfMemory,
    NameTooLong,
    NotAProgram,
};

std::string_view sentence(Kind kind) {
    switch (kind) {
    case Kind::DiskFull:
        return "Der Datenträger ist voll. Schaffe Platz, etwa indem du nicht mehr benötigte "
               "Dateien löschst, und versuche es dann noch einmal.";
    case Kind::ReadOnly:
        return "Die Datei oder der Datenträger ist schreibgeschützt. Hebe den Schreibschutz auf "
               "oder wähle einen anderen Speicherort.";
    case Kind::AccessDenied:
        return "Der Zugriff wurde verweigert: Dir fehlen die Rechte für diese Datei oder diesen "
               "Ordner, oder ein anderes Programm (etwa ein Virenscanner) sperrt sie. Prüfe die "
               "Rechte und versuche es noch einmal.";
    case Kind::InUse:
        return "Die Datei wird gerade von einem anderen Programm benutzt. Schließe das andere "
               "Programm und versuche es noch einmal.";
    case Kind::NotADatabase:
        return "Die Datei ist keine Datenbank dieses Programms, oder sie ist beschädigt.";
    case Kind::Damaged:
        return "Die Datenbankdatei ist beschädigt. Stelle unter Einstellungen mit „Backup "
               "wiederherstellen …“ ein Backup wieder her.";
    case Kind::WrongSchema:
        return "Die Datenbank hat nicht den Aufbau, den dieses Programm erwartet. Stelle unter "
               "Einstellungen mit „Backup wiederherstellen …“ ein Backup dieses Programms wieder "
               "her.";
    case Kind::CannotOpen:
        return "Die Datenbankdatei kann nicht geöffnet werden: Sie fehlt, ihr Ordner ist nicht "
               "zugänglich, oder sie ist gesperrt.";
    case Kind::NotFound:
        return "Die Datei oder der Ordner wurde nicht gefunden. Vielleicht wurde sie verschoben, "
               "umbenannt oder gelöscht.";
    case Kind::IoError:
        return "Die Datei konnte nicht gelesen oder geschrieben werden. Prüfe, ob der Datenträger "
               "(USB-Stick, Netzlaufwerk) noch verbunden ist, und versuche es noch einmal.";
    case Kind::OutOfMemory:
        return "Der Arbeitsspeicher reicht nicht aus. Schließe andere Programme und versuche es "
               "noch einmal.";
    case Kind::NameTooLong:
        return "Der Pfad oder Dateiname ist zu lang. Wähle einen kürzeren Namen oder einen Ordner "
               "näher am Laufwerk.";
    case Kind::NotAProgram:
        return "Die Datei ist kein Programm, das Windows starten kann. Wähle unter Einstellungen "
               "die Programmdatei (.exe) selbst.";
    case Kind::None:
        break;
    }
    return {};
}

Kind of_sqlite(const SQLite::Exception& error) {
    switch (db::primary_code(error)) {
    case SQLITE_FULL:
        return Kind::DiskFull;
    case SQLITE_READONLY:
        return Kind::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Kind::AccessDenied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::InUse;
    case SQLITE_NOTADB:
        return Kind::NotADatabase;
    case SQLITE_CORRUPT:
        return Kind::Damaged;
    case SQLITE_CANTOPEN:
        return Kind::CannotOpen;
    case SQLITE_IOERR:
        return Kind::IoError;
    case SQLITE_NOMEM:
        return Kind::OutOfMemory;
    case SQLITE_ERROR: {
        // A statement that meets a database of another shape.
        const std::string_view text = error.what();
        return text.starts_with("no such table") || text.starts_with("no such column")
                   ? Kind::WrongSchema
                   : Kind::None;
    }
    default:
        return Kind::None;
    }
}

// The Windows codes that OsError carries (POSIX errors are mapped to them).
Kind of_windows_code(unsigned long code) {
    switch (code) {
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
    case 1295: // ERROR_DISK_QUOTA_EXCEEDED
        return Kind::DiskFull;
    case 19: // ERROR_WRITE_PROTECT
        return Kind::ReadOnly;
    case 5: // ERROR_ACCESS_DENIED
        return Kind::AccessDenied;
    case 32:  // ERROR_SHARING_VIOLATION
    case 33:  // ERROR_LOCK_VIOLATION
    case 170: // ERROR_BUSY
        return Kind::InUse;
    case 8:  // ERROR_NOT_ENOUGH_MEMORY
    case 14: // ERROR_OUTOFMEMORY
        return Kind::OutOfMemory;
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return Kind::NameTooLong;
    case 193: // ERROR_BAD_EXE_FORMAT
    case 216: // ERROR_EXE_MACHINE_TYPE_MISMATCH
        return Kind::NotAProgram;
    case 21:   // ERROR_NOT_READY
    case 23:   // ERROR_CRC
    case 1117: // ERROR_IO_DEVICE
    case 1167: // ERROR_DEVICE_NOT_CONNECTED
        return Kind::IoError;
    default:
        return Kind::None;
    }
}

Kind of_error_code(const std::error_code& code) {
    const std::error_condition condition = code.default_error_condition();
    if (condition.category() != std::generic_category()) {
        return Kind::None;
    }
    switch (static_cast<std::errc>(condition.value())) {
    case std::errc::no_space_on_device:
        return Kind::DiskFull;
    case std::errc::read_only_file_system:
        return Kind::ReadOnly;
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
        return Kind::AccessDenied;
    case std::errc::device_or_resource_busy:
    case std::errc::text_file_busy:
        return Kind::InUse;
    case std::errc::no_such_file_or_directory:
    case std::errc::not_a_directory:
        return Kind::NotFound;
    case std::errc::io_error:
        return Kind::IoError;
    case std::errc::not_enough_memory:
        return Kind::OutOfMemory;
    case std::errc::filename_too_long:
        return Kind::NameTooLong;
    default:
        return Kind::None;
    }
}

Kind kind_of(const std::exception& error) {
    if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error)) {
        return of_sqlite(*sqlite);
    }
    if (const auto* os = dynamic_cast<const platform::OsError*>(&error)) {
        return os->is_file_not_found() ? Kind::NotFound : of_windows_code(os->code());
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return of_error_code(system->code());
    }
    return Kind::None;
}

} // namespace

std::string explanation(const std::exception& error) {
    return std::string(sentence(kind_of(error)));
}

std::string for_user(const std::exception& error) {
    const std::string told = explanation(error);
    if (told.empty()) {
        return error.what();
    }
    return told + "\n\nMeldung des Systems: " + error.what();
}

} // namespace failure_text
