// The team store's customers and connections.
#include "core/db/customer_order.h"
#include "core/db/database.h"
#include "core/db/invoices.h"
#include "core/db/tag_list.h"
#include "core/team/result_row.h"
#include "core/team/team_row_writer.h"
#include "core/team/team_store.h"
#include "core/team/team_vault.h"

#include <set>

namespace team {

namespace {

bool is_given(std::optional<Id> id) {
    return id.has_value() && *id != 0;
}

std::optional<db::Customer> read_customer(Connection& connection, Id cid) {
    const Result row = connection.exec("SELECT * FROM customers WHERE id = $1", {cid});
    return row.rows() ? std::optional(customer_at({row, Columns(row), 0})) : std::nullopt;
}

std::optional<db::Connection> read_connection(Connection& connection, Id conn_id) {
    const Result row = connection.exec("SELECT * FROM connections WHERE id = $1", {conn_id});
    return row.rows() ? std::optional(connection_at({row, Columns(row), 0})) : std::nullopt;
}

// A write that named the version it loaded and changed no row: the row was changed or
// deleted meanwhile (by whom the server does not keep).
void check_customer_written(Connection& connection, const Result& written, Id cid,
                            std::optional<std::int64_t> version) {
    if (version && written.changed() == 0) {
        std::optional<db::Customer> now = read_customer(connection, cid);
        std::string by = now ? now->updated_by : "";
        throw store::ChangedMeanwhile(std::move(by), std::move(now), std::nullopt);
    }
}

void check_connection_written(Connection& connection, const Result& written, Id conn_id,
                              std::optional<std::int64_t> version) {
    if (version && written.changed() == 0) {
        std::optional<db::Connection> now = read_connection(connection, conn_id);
        std::string by = now ? now->updated_by : "";
        throw store::ChangedMeanwhile(std::move(by), std::nullopt, std::move(now));
    }
}

} // namespace

void TeamStore::forget_cached() {
    ++forgotten_;
}

std::vector<db::Customer> TeamStore::list_customers(const std::string& search,
                                                    const std::string& tag, bool favorites_only) {
    std::lock_guard lock(mutex_);
    // Read before the list, so that a change announced while it is read makes it stale.
    const std::uint64_t forgotten = forgotten_;
    if (!customers_ || customers_read_at_ != forgotten) {
        customers_.reset();
        customers_.emplace(connection_);
        customers_read_at_ = forgotten;
    }
    return customers_->filtered(search, tag, favorites_only);
}

std::vector<db::CustomerName> TeamStore::list_customer_names() {
    std::lock_guard lock(mutex_);
    const Result rows = connection_.exec("SELECT id, name, favorite FROM customers");
    std::vector<db::CustomerName> names;
    names.reserve(static_cast<size_t>(rows.rows()));
    for (int row = 0; row < rows.rows(); ++row) {
        names.push_back(
            {rows.integer(row, 0), rows.text(row, 1), static_cast<int>(rows.integer(row, 2))});
    }
    return db::in_list_order(std::move(names));
}

std::optional<db::Customer> TeamStore::get_customer(Id cid) {
    std::lock_guard lock(mutex_);
    return read_customer(connection_, cid);
}

Id TeamStore::save_customer(const db::CustomerData& data, std::optional<Id> cid) {
    std::lock_guard lock(mutex_);
    if (is_given(cid)) {
        const Result written = connection_.exec(
            "UPDATE customers SET name = $1, company = $2, phone = $3, email = $4, tags = $5, "
            "notes = $6, favorite = $7, updated = $8 "
            "WHERE id = $9 AND ($10::bigint IS NULL OR version = $10)",
            {data.name, data.company, data.phone, data.email, data.tags, data.notes, data.favorite,
             db::now_text(), *cid, data.version});
        check_customer_written(connection_, written, *cid, data.version);
        return *cid;
    }
    const std::string now = db::now_text();
    return connection_
        .exec("INSERT INTO customers (name, company, phone, email, tags, notes, favorite, "
              "created, updated) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) RETURNING id",
              {data.name, data.company, data.phone, data.email, data.tags, data.notes,
               data.favorite, now})
        .integer(0, "id");
}

void TeamStore::set_hourly_rate(Id cid, std::optional<std::int64_t> cents) {
    db::check_hourly_rate(cents);
    std::lock_guard lock(mutex_);
    connection_.exec("UPDATE customers SET hourly_rate = $1 WHERE id = $2", {cents, cid});
}

void TeamStore::set_address(Id cid, const db::CustomerAddress& address) {
    std::lock_guard lock(mutex_);
    connection_.exec(
        "UPDATE customers SET street = $1, postal_code = $2, town = $3, country = $4 WHERE id = $5",
        {address.street, address.postal_code, address.town, address.country, cid});
}

void TeamStore::set_favorite(Id cid, bool favorite) {
    std::lock_guard lock(mutex_);
    connection_.exec("UPDATE customers SET favorite = $1 WHERE id = $2", {favorite ? 1 : 0, cid});
}

void TeamStore::delete_customer(Id cid, std::optional<std::int64_t> version) {
    std::lock_guard lock(mutex_);
    connection_.transaction([&](Connection& deleting) {
        const std::int64_t invoices =
            deleting.exec("SELECT count(*) AS invoices FROM invoices WHERE customer_id = $1", {cid})
                .integer(0, "invoices");
        if (invoices > 0) {
            throw db::InvoiceRefused(db::kept_for_invoices(static_cast<int>(invoices)));
        }
        const Result deleted = deleting.exec(
            "DELETE FROM customers WHERE id = $1 AND ($2::bigint IS NULL OR version = $2)",
            {cid, version});
        check_customer_written(deleting, deleted, cid, version);
    });
}

std::vector<std::string> TeamStore::all_tags() {
    std::lock_guard lock(mutex_);
    const Result rows =
        connection_.exec("SELECT tags FROM customers WHERE tags IS NOT NULL AND tags != ''");
    std::set<std::string> tags;
    for (int row = 0; row < rows.rows(); ++row) {
        db::add_tags(rows.text(row, 0), tags);
    }
    return db::in_german_order(tags);
}

int TeamStore::count_customers() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        connection_.exec("SELECT count(*) AS customers FROM customers").integer(0, "customers"));
}

std::vector<db::Connection> TeamStore::list_connections(Id cid) {
    std::lock_guard lock(mutex_);
    const Result rows =
        connection_.exec("SELECT * FROM connections WHERE customer_id = $1 ORDER BY id", {cid});
    const Columns columns(rows);
    std::vector<db::Connection> connections;
    for (int row = 0; row < rows.rows(); ++row) {
        connections.push_back(connection_at({rows, columns, row}));
    }
    return connections;
}

std::optional<db::Connection> TeamStore::get_connection(Id conn_id) {
    std::lock_guard lock(mutex_);
    return read_connection(connection_, conn_id);
}

Id TeamStore::save_connection(Id cid, const db::ConnectionData& data, std::optional<Id> conn_id) {
    std::lock_guard lock(mutex_);
    return connection_.transaction([&](Connection& connection) {
        RowSealer sealer(connection, key_);
        if (is_given(conn_id)) {
            const Result written = connection.exec(
                "UPDATE connections SET type = $1, address = $2, label = $3, username = $4, "
                "password_enc = $5, credential_id = $6 "
                "WHERE id = $7 AND ($8::bigint IS NULL OR version = $8)",
                {data.type, data.address, data.label, data.username,
                 sealer.seal(CONNECTIONS_TABLE, *conn_id, data.password_enc), data.credential_id,
                 *conn_id, data.version});
            check_connection_written(connection, written, *conn_id, data.version);
            return *conn_id;
        }
        return TeamRowWriter(connection, key_).connection(cid, data);
    });
}

void TeamStore::delete_connection(Id conn_id, std::optional<std::int64_t> version) {
    std::lock_guard lock(mutex_);
    const Result deleted = connection_.exec(
        "DELETE FROM connections WHERE id = $1 AND ($2::bigint IS NULL OR version = $2)",
        {conn_id, version});
    check_connection_written(connection_, deleted, conn_id, version);
}

bool TeamStore::has_stored_passwords(std::optional<Id> apart_from) {
    std::lock_guard lock(mutex_);
    return connection_
        .exec("SELECT EXISTS (SELECT 1 FROM connections WHERE password_enc != '' AND "
              "id IS DISTINCT FROM $1::bigint) OR EXISTS (SELECT 1 FROM credentials WHERE "
              "password_enc != '') AS stored",
              {apart_from})
        .boolean(0, "stored");
}

} // namespace team
