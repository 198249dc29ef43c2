#include "core/db/legacy.h"

#include "core/db/customers.h"
#include "core/text_case.h"
#include "platform/platform.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <optional>
#include <string>
#include <vector>

namespace db {

namespace {

struct LegacyRow {
    std::optional<std::string> name;
    std::optional<std::string> remote_id;
    std::string connection_type;
    std::string notes;
};

std::vector<LegacyRow> read_legacy_rows(const std::filesystem::path& path) {
    SQLite::Database legacy(platform::path_to_utf8(path), SQLite::OPEN_READONLY);
    SQLite::Statement query(legacy,
                            "SELECT name, remote_id, connection_type, notes FROM customers");
    std::vector<LegacyRow> rows;
    while (query.executeStep()) {
        // An integer remote_id reads as its decimal text.
        rows.push_back({optional_text(query, "name"), optional_text(query, "remote_id"),
                        text(query, "connection_type"), text(query, "notes")});
    }
    return rows;
}

} // namespace

int import_legacy(const std::filesystem::path& path) {
    int count = 0;
    for (const LegacyRow& row : read_legacy_rows(path)) {
        CustomerData customer;
        customer.name = row.name;
        customer.notes = row.notes;
        const Id cid = save_customer(customer);
        ConnectionData connection;
        connection.type = text_case::to_lower(row.connection_type);
        if (connection.type.empty()) {
            connection.type = "anydesk";
        }
        connection.address = row.remote_id;
        save_connection(cid, connection);
        ++count;
    }
    return count;
}

} // namespace db
