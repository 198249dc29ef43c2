#include "core/importing/command_line.h"

#include "core/backup_place.h"
#include "core/db/csv.h"
#include "core/db/database.h"
#include "core/failure_text.h"
#include "core/importing/column_mapping.h"
#include "core/importing/csv_table.h"
#include "core/importing/import_report.h"
#include "core/importing/peers/peer_file.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/team/team_store.h"
#include "core/vault.h"
#include "platform/platform.h"

#include <exception>
#include <memory>

namespace importing {

namespace {

// The first line of the file, without its line end.
std::string master_password(const std::filesystem::path& password_file) {
    const std::string text = csv_format::read_file(password_file);
    return text.substr(0, text.find_first_of("\r\n"));
}

Form peer_file_form(PeerKind kind, const std::filesystem::path& file, std::string_view bytes,
                    const std::optional<std::filesystem::path>& password_file) {
    PeerSecrets secrets;
    if (password_file) {
        secrets.master_password = master_password(*password_file);
    }
    secrets.protect = [others_stored =
                           store::current().has_stored_passwords()](const std::string& plain) {
        return vault::encrypt(plain, others_stored);
    };
    const PeerFile read = read_peer(kind, bytes, platform::path_to_utf8(file.filename()), secrets);
    return peer_form(read, FolderUse::Customers, platform::path_to_utf8(file.stem()));
}

void write_form(const std::filesystem::path& file, const Form& form, std::ostream& out) {
    out << summary_line(form) << "\n";
    const db::ImportOutcome outcome = store::current().write_import(
        form, db::ExistingCustomers::Complete, backup_place::current(settings::store()).folder);
    log_outcome(file, outcome);
    out << report_text(outcome) << "\n";
}

void import_file(const std::filesystem::path& file, std::ostream& out,
                 const std::optional<std::filesystem::path>& password_file) {
    const std::string bytes = csv_format::read_file(file);
    if (const std::optional<PeerKind> kind = peer_kind(file, bytes)) {
        write_form(file, peer_file_form(*kind, file, bytes, password_file), out);
        return;
    }
    if (db::is_own_layout(bytes)) {
        const int created = store::current().import_csv(file);
        const std::string told = std::to_string(created) + " Kunden importiert.";
        logfile::info("Import aus " + platform::path_to_utf8(file) + ": " + told);
        out << told << "\n";
        return;
    }
    const Table table = read_table(bytes);
    write_form(file, read_rows(table.records, propose_mapping(table.records.front().cells)), out);
}

} // namespace

int run_command(const std::filesystem::path& file, std::ostream& out,
                const std::optional<std::filesystem::path>& password_file) {
    try {
        std::unique_ptr<platform::LockedFile> lock;
        try {
            lock = platform::try_lock_file(paths::lock_path());
            if (!lock) {
                out << "Wartorium läuft bereits mit diesem Datenordner. Bitte das Programm "
                       "beenden und den Import dann wiederholen.\n";
                return 1;
            }
        } catch (const platform::OsError&) {
            // No lock file can be made: the window would run without one, and so does this.
        }
        db::init();
        // In team mode the import goes to the team's server, as the window's does.
        if (std::unique_ptr<team::TeamStore> team_store =
                team::open_configured_store(settings::store())) {
            out << "Import in die Team-Datenbank (" << team_store->technician() << ")\n";
            store::use(std::move(team_store));
        }
        import_file(file, out, password_file);
        return 0;
    } catch (const std::exception& error) {
        const std::string told = "Import fehlgeschlagen: " + failure_text::for_user(error);
        logfile::error(told);
        out << told << "\n";
        return 1;
    }
}

} // namespace importing
