// The team store's credential entries.
#include "core/db/credential_rows.h"
#include "core/team/result_row.h"
#include "core/team/team_row_writer.h"
#include "core/team/team_store.h"
#include "core/team/team_vault.h"

namespace team {

namespace {

std::vector<db::Credential> read_all(const Result& rows) {
    const Columns columns(rows);
    std::vector<db::Credential> credentials;
    for (int row = 0; row < rows.rows(); ++row) {
        credentials.push_back(db::credential_from(ResultRow{rows, columns, row}));
    }
    return db::in_name_order(std::move(credentials));
}

std::optional<db::Credential> read_credential(Connection& connection, Id credential_id) {
    const Result row = connection.exec("SELECT * FROM credentials WHERE id = $1", {credential_id});
    return row.rows() ? std::optional(db::credential_from(ResultRow{row, Columns(row), 0}))
                      : std::nullopt;
}

// A write that named the version it loaded and changed no row: changed or deleted meanwhile.
void check_written(Connection& connection, const Result& written, Id credential_id,
                   std::optional<std::int64_t> version) {
    if (version && written.changed() == 0) {
        std::optional<db::Credential> now = read_credential(connection, credential_id);
        std::string by = now ? now->updated_by : "";
        throw store::ChangedMeanwhile(std::move(by), std::move(now));
    }
}

} // namespace

std::vector<db::Credential> TeamStore::list_credentials(Id cid) {
    std::lock_guard lock(mutex_);
    return read_all(connection_.exec(
        "SELECT * FROM credentials WHERE customer_id = $1 OR customer_id IS NULL", {cid}));
}

std::vector<db::Credential> TeamStore::list_global_credentials() {
    std::lock_guard lock(mutex_);
    return read_all(connection_.exec("SELECT * FROM credentials WHERE customer_id IS NULL"));
}

std::optional<db::Credential> TeamStore::get_credential(Id credential_id) {
    std::lock_guard lock(mutex_);
    return read_credential(connection_, credential_id);
}

Id TeamStore::save_credential(const db::CredentialData& data, std::optional<Id> credential_id) {
    db::check_credential(data);
    std::lock_guard lock(mutex_);
    return connection_.transaction([&](Connection& connection) {
        RowSealer sealer(connection, key_);
        if (credential_id && *credential_id != 0) {
            const Result written = connection.exec(
                "UPDATE credentials SET customer_id = $1, name = $2, username = $3, "
                "password_enc = $4 WHERE id = $5 AND ($6::bigint IS NULL OR version = $6)",
                {data.customer_id, data.name, data.username,
                 sealer.seal(CREDENTIALS_TABLE, *credential_id, data.password_enc), *credential_id,
                 data.version});
            check_written(connection, written, *credential_id, data.version);
            return *credential_id;
        }
        return TeamRowWriter(connection, key_)
            .credential(data.customer_id, data.name, data.username, data.password_enc);
    });
}

void TeamStore::delete_credential(Id credential_id, std::optional<std::int64_t> version) {
    std::lock_guard lock(mutex_);
    const Result deleted = connection_.exec(
        "DELETE FROM credentials WHERE id = $1 AND ($2::bigint IS NULL OR version = $2)",
        {credential_id, version});
    check_written(connection_, deleted, credential_id, version);
}

std::vector<db::CredentialUse> TeamStore::credential_uses(Id credential_id) {
    std::lock_guard lock(mutex_);
    const Result rows = connection_.exec(
        "SELECT co.id, cu.name, cu.favorite, co.label, co.address FROM connections AS co "
        "JOIN customers AS cu ON cu.id = co.customer_id WHERE co.credential_id = $1",
        {credential_id});
    std::vector<db::UseRow> uses;
    for (int row = 0; row < rows.rows(); ++row) {
        uses.push_back({rows.integer(row, 0), rows.text(row, 1),
                        static_cast<int>(rows.integer(row, 2)), rows.text(row, 3),
                        rows.text(row, 4)});
    }
    return db::uses_in_order(uses);
}

} // namespace team
