#include "core/team/team_row_writer.h"

#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/team/connection.h"

namespace team {

db::Id TeamRowWriter::customer(const db::CustomerData& data) {
    return connection_
        .exec("INSERT INTO customers (name, company, phone, email, tags, notes, favorite, "
              "created, updated) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) RETURNING id",
              {data.name, data.company, data.phone, data.email, data.tags, data.notes,
               data.favorite, db::now_text()})
        .integer(0, 0);
}

db::Id TeamRowWriter::connection(db::Id cid, const db::ConnectionData& data) {
    const db::Id id = next_row_id(connection_, CONNECTIONS_TABLE);
    connection_.exec("INSERT INTO connections (id, type, address, label, username, password_enc, "
                     "credential_id, customer_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                     {id, data.type, data.address, data.label, data.username,
                      sealer_.seal(CONNECTIONS_TABLE, id, data.password_enc), data.credential_id,
                      cid});
    return id;
}

db::Id TeamRowWriter::credential(std::optional<db::Id> cid, const std::string& name,
                                 const std::string& username, const std::string& password_enc) {
    const db::Id id = next_row_id(connection_, CREDENTIALS_TABLE);
    connection_.exec("INSERT INTO credentials (id, customer_id, name, username, password_enc) "
                     "VALUES ($1, $2, $3, $4, $5)",
                     {id, cid, name, username, sealer_.seal(CREDENTIALS_TABLE, id, password_enc)});
    return id;
}

void TeamRowWriter::hourly_rate(db::Id cid, std::optional<std::int64_t> cents) {
    db::check_hourly_rate(cents);
    connection_.exec("UPDATE customers SET hourly_rate = $1 WHERE id = $2", {cents, cid});
}

void TeamRowWriter::address(db::Id cid, const db::CustomerAddress& address) {
    connection_.exec("UPDATE customers SET street = $1, postal_code = $2, town = $3, "
                     "country = $4 WHERE id = $5",
                     {address.street, address.postal_code, address.town, address.country, cid});
}

std::optional<db::Id> TeamRowWriter::credential_named(db::Id cid, const std::string& name) {
    const Result found = connection_.exec(
        "SELECT id FROM credentials WHERE name = $1 AND (customer_id = $2 OR customer_id IS "
        "NULL) ORDER BY customer_id IS NULL, id LIMIT 1",
        {name, cid});
    return found.rows() ? std::optional<db::Id>(found.integer(0, 0)) : std::nullopt;
}

} // namespace team
