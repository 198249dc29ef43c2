#include "core/team/team_into_local.h"

#include "core/atomic_file.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/paths.h"
#include "core/secret.h"
#include "core/team/connection.h"
#include "core/team/snapshot.h"
#include "core/team/team_store.h"
#include "core/vault.h"
#include "platform/platform.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <functional>
#include <stdexcept>
#include <system_error>

namespace team {

namespace {

std::int64_t count_rows(SQLite::Database& file, const char* table) {
    return db::has_table(file, table)
               ? file.execAndGet("SELECT count(*) FROM \"" + std::string(table) + "\"").getInt64()
               : 0;
}

// Whether this PC's account keeps sealed passwords already: then a lost key is reported
// rather than replaced by one that could never open them.
bool local_passwords_stored() {
    if (!std::filesystem::exists(paths::db_path())) {
        return false;
    }
    SQLite::Database live = db::open_database(paths::db_path(), SQLite::OPEN_READONLY);
    return db::has_table(live, "connections") && db::has_stored_passwords();
}

// The clear text of a row's stored password, as the team store opens it.
using Open = std::function<std::string(db::Id id, const std::string& password_enc)>;

// Opens each stored password of the table and seals it for this PC; one that cannot be opened
// here is emptied and counted.
void seal_again(SQLite::Database& file, const char* table, const Open& open, bool& others_stored,
                std::int64_t& left_out) {
    if (!db::has_table(file, table)) {
        return;
    }
    const std::string name = table;
    SQLite::Statement rows(file, "SELECT id, password_enc FROM \"" + name +
                                     "\" WHERE password_enc <> '' ORDER BY id");
    SQLite::Statement update(file, "UPDATE \"" + name + "\" SET password_enc = ? WHERE id = ?");
    while (rows.executeStep()) {
        const db::Id id = rows.getColumn(0).getInt64();
        std::string plain;
        const secret::WipedOnExit wiped(plain);
        bool opened = true;
        try {
            plain = open(id, rows.getColumn(1).getString());
        } catch (const platform::OsError&) {
            opened = false;
            ++left_out;
        }
        const std::string token = opened ? vault::encrypt(plain, others_stored) : std::string();
        others_stored = others_stored || !token.empty();
        update.reset();
        update.bind(1, token);
        update.bind(2, id);
        update.exec();
    }
}

} // namespace

std::string saved_text(const SavedLocally& saved, const std::filesystem::path& file) {
    const std::string rows = listed(saved.saved);
    std::string text = "Team-Daten gespeichert in " + platform::path_to_utf8(file) + ": " +
                       (rows.empty() ? std::string("keine Daten") : rows);
    if (saved.passwords_left_out > 0) {
        text += saved.passwords_left_out == 1
                    ? "; 1 Passwort ließ sich hier nicht öffnen und fehlt in der Datei"
                    : "; " + std::to_string(saved.passwords_left_out) +
                          " Passwörter ließen sich hier nicht öffnen und fehlen in der Datei";
    }
    return text;
}

SavedLocally save_team_locally(TeamStore& store, const std::filesystem::path& file) {
    std::error_code unknown;
    if (std::filesystem::equivalent(file, paths::db_path(), unknown)) {
        throw std::invalid_argument("Das ist die Datei, mit der Wartorium lokal arbeitet; die "
                                    "Team-Daten werden nur in eine neue Datei gespeichert.");
    }
    SavedLocally saved;
    atomic_file::replace(file, [&](const std::filesystem::path& temporary) {
        {
            Connection reading(store.server());
            write_snapshot(reading, temporary);
        }
        SQLite::Database local = db::open_database(temporary, SQLite::OPEN_READWRITE);
        SQLite::Transaction sealing(local);
        bool others_stored = local_passwords_stored();
        // The store opens each password for the row it was sealed for.
        const Open open_connection = [&store](db::Id id, const std::string& password_enc) {
            db::Connection row;
            row.id = id;
            row.password_enc = password_enc;
            return store.open_password(row);
        };
        const Open open_credential = [&store](db::Id id, const std::string& password_enc) {
            db::Credential row;
            row.id = id;
            row.password_enc = password_enc;
            return store.open_password(row);
        };
        seal_again(local, "connections", open_connection, others_stored, saved.passwords_left_out);
        seal_again(local, "credentials", open_credential, others_stored, saved.passwords_left_out);
        sealing.commit();
        saved.saved = {count_rows(local, "customers"),   count_rows(local, "credentials"),
                       count_rows(local, "connections"), count_rows(local, "invoices"),
                       count_rows(local, "sessions"),    count_rows(local, "hour_blocks")};
    });
    return saved;
}

} // namespace team
