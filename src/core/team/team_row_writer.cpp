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
    return connection_
        .exec("INSERT INTO connections (type, address, label, username, password_enc, "
              "customer_id) VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
              {data.type, data.address, data.label, data.username, data.password_enc, cid})
        .integer(0, 0);
}

db::Id TeamRowWriter::credential(std::optional<db::Id> cid, const std::string& name,
                                 const std::string& username, const std::string& password_enc) {
    return connection_
        .exec("INSERT INTO credentials (customer_id, name, username, password_enc) "
              "VALUES ($1, $2, $3, $4) RETURNING id",
              {cid, name, username, password_enc})
        .integer(0, 0);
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

} // namespace team
