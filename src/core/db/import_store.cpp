#include "core/db/import_store.h"

#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/import_matching.h"

namespace db {

namespace {

StoredForImport stored_in(SQLite::Database& database) {
    StoredForImport stored;
    SQLite::Statement customers(database, "SELECT id, name, company FROM customers ORDER BY id");
    while (customers.executeStep()) {
        stored.add_customer(customers.getColumn(0).getInt64(), text(customers, 1),
                            text(customers, 2));
    }
    SQLite::Statement connections(database, "SELECT customer_id, type, address FROM connections");
    while (connections.executeStep()) {
        stored.add_connection(connections.getColumn(0).getInt64(), text(connections, 1),
                              text(connections, 2));
    }
    return stored;
}

} // namespace

ImportOutcome write_import(const importing::Form& form, ExistingCustomers existing,
                           const std::filesystem::path& backup_folder) {
    const std::filesystem::path backup = backup_before_import(backup_folder);
    ImportOutcome outcome = with_database([&](SQLite::Database& database) {
        Inserter inserter(database);
        return write_form(
            form, existing == ExistingCustomers::Complete ? stored_in(database) : StoredForImport(),
            inserter);
    });
    outcome.backup = backup;
    return outcome;
}

} // namespace db
