// The team store's snapshots, exports and imports: the exports run the local ones over a
// snapshot, so that both stores write the same bytes; the imports write the same rows as the
// local ones, through the same code, in one server transaction.
#include "core/db/backup.h"
#include "core/db/csv.h"
#include "core/db/csv_records.h"
#include "core/db/database.h"
#include "core/db/full_export.h"
#include "core/db/import_matching.h"
#include "core/team/local_into_team.h"
#include "core/team/snapshot.h"
#include "core/team/team_row_writer.h"
#include "core/team/team_store.h"

#include <exception>
#include <optional>

namespace team {

namespace {

class Savepoints final : public db::RecordSteps {
public:
    explicit Savepoints(Connection& connection) : connection_(connection) {}

    void begin() override { connection_.exec("SAVEPOINT csv_record"); }
    void end() override { connection_.exec("RELEASE SAVEPOINT csv_record"); }
    bool undo() override {
        connection_.exec("ROLLBACK TO SAVEPOINT csv_record");
        connection_.exec("RELEASE SAVEPOINT csv_record");
        return true;
    }

private:
    Connection& connection_;
};

db::StoredForImport stored_on(Connection& connection) {
    db::StoredForImport stored;
    const Result customers = connection.exec("SELECT id, name, company FROM customers ORDER BY id");
    for (int row = 0; row < customers.rows(); ++row) {
        stored.add_customer(customers.integer(row, 0), customers.text(row, 1),
                            customers.text(row, 2));
    }
    const Result connections =
        connection.exec("SELECT customer_id, type, address FROM connections");
    for (int row = 0; row < connections.rows(); ++row) {
        stored.add_connection(connections.integer(row, 0), connections.text(row, 1),
                              connections.text(row, 2));
    }
    return stored;
}

} // namespace

int TeamStore::_export_from_snapshot(int (*local_export)(const std::filesystem::path&),
                                     const std::filesystem::path& path) {
    std::optional<TemporarySnapshot> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot.emplace(connection_);
    }
    const db::ReadingFile reading(snapshot->file());
    return local_export(path);
}

int TeamStore::export_csv(const std::filesystem::path& path) {
    return _export_from_snapshot(db::export_csv, path);
}

int TeamStore::export_all(const std::filesystem::path& path) {
    return _export_from_snapshot(db::export_all, path);
}

int TeamStore::import_csv(const std::filesystem::path& path) {
    const std::vector<csv_format::Record> records = db::read_customer_csv(path);
    std::exception_ptr failure;
    std::lock_guard lock(mutex_);
    const int created = connection_.transaction([&](Connection& connection) {
        TeamRowWriter writer(connection, key_);
        Savepoints steps(connection);
        return db::save_records(records, writer, steps, failure);
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    return created;
}

db::ImportOutcome TeamStore::write_import(const importing::Form& form,
                                          db::ExistingCustomers existing,
                                          const std::filesystem::path& backup_folder) {
    std::lock_guard lock(mutex_);
    const std::filesystem::path backup = db::backup_before_import_written_by(
        [this](const std::filesystem::path& target) { write_snapshot(connection_, target); },
        backup_folder);
    db::ImportOutcome outcome = connection_.transaction([&](Connection& connection) {
        TeamRowWriter writer(connection, key_);
        return db::write_form(form,
                              existing == db::ExistingCustomers::Complete ? stored_on(connection)
                                                                          : db::StoredForImport(),
                              writer);
    });
    outcome.backup = backup;
    return outcome;
}

MovedIntoTeam TeamStore::move_local_into_team(SQLite::Database& local) {
    std::lock_guard lock(mutex_);
    return team::move_local_into_team(local, connection_, key_);
}

} // namespace team
