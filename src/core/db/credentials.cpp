#include "core/db/credentials.h"

#include "core/db/credential_rows.h"
#include "core/db/database.h"
#include "core/db/statement_row.h"

#include <stdexcept>

namespace db {

namespace {

std::vector<Credential> read_all(SQLite::Statement& query) {
    const ColumnPlaces places(query);
    const StatementRow row{query, places};
    std::vector<Credential> credentials;
    while (query.executeStep()) {
        credentials.push_back(credential_from(row));
    }
    return in_name_order(std::move(credentials));
}

void bind_optional(SQLite::Statement& statement, int index, std::optional<Id> value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

} // namespace

void check_credential(const CredentialData& data) {
    if (data.name.find_first_not_of(" \t") == std::string::npos) {
        throw std::invalid_argument("Die Zugangsdaten brauchen einen Namen.");
    }
}

std::vector<Credential> list_credentials(Id cid) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database, "SELECT * FROM credentials WHERE customer_id = ? OR "
                                          "customer_id IS NULL");
        query.bind(1, cid);
        return read_all(query);
    });
}

std::vector<Credential> list_global_credentials() {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database, "SELECT * FROM credentials WHERE customer_id IS NULL");
        return read_all(query);
    });
}

std::optional<Credential> get_credential(Id credential_id) {
    return with_database([&](SQLite::Database& database) -> std::optional<Credential> {
        SQLite::Statement query(database, "SELECT * FROM credentials WHERE id = ?");
        query.bind(1, credential_id);
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return credential_from(StatementRow{query, ColumnPlaces(query)});
    });
}

Id save_credential(const CredentialData& data, std::optional<Id> credential_id) {
    check_credential(data);
    return with_database([&](SQLite::Database& database) -> Id {
        const bool update = credential_id && *credential_id != 0;
        SQLite::Statement write(database,
                                update ? "UPDATE credentials SET customer_id = ?1, name = ?2, "
                                         "username = ?3, password_enc = ?4 WHERE id = ?5"
                                       : "INSERT INTO credentials (customer_id, name, username, "
                                         "password_enc) VALUES (?1, ?2, ?3, ?4)");
        bind_optional(write, 1, data.customer_id);
        write.bind(2, data.name);
        write.bind(3, data.username);
        write.bind(4, data.password_enc);
        if (update) {
            write.bind(5, *credential_id);
            write.exec();
            return *credential_id;
        }
        write.exec();
        return database.getLastInsertRowid();
    });
}

void delete_credential(Id credential_id) {
    with_database([&](SQLite::Database& database) {
        SQLite::Statement remove(database, "DELETE FROM credentials WHERE id = ?");
        remove.bind(1, credential_id);
        remove.exec();
    });
}

std::vector<CredentialUse> credential_uses(Id credential_id) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database,
                                "SELECT co.id, cu.name, cu.favorite, co.label, "
                                "co.address FROM connections AS co JOIN customers AS "
                                "cu ON cu.id = co.customer_id WHERE co.credential_id = ?");
        query.bind(1, credential_id);
        std::vector<UseRow> rows;
        while (query.executeStep()) {
            rows.push_back({query.getColumn(0).getInt64(), text(query, 1),
                            query.getColumn(2).getInt(), text(query, 3), text(query, 4)});
        }
        return uses_in_order(rows);
    });
}

} // namespace db
