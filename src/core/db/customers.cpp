#include "core/db/customers.h"

#include "core/db/customer_list_query.h"
#include "core/db/customer_order.h"
#include "core/db/customer_rows.h"
#include "core/db/database.h"
#include "core/db/invoices.h"
#include "core/db/statement_row.h"
#include "core/db/tag_list.h"
#include "core/text.h"

#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace db {

namespace {

Customer read_customer(const SQLite::Statement& row) {
    return customer_from(StatementRow{row, ColumnPlaces(row)});
}

Connection read_connection(const SQLite::Statement& row) {
    return connection_from(StatementRow{row, ColumnPlaces(row)});
}

void bind_optional(SQLite::Statement& statement, int index,
                   const std::optional<std::string>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

// Binds the seven customer fields to the parameters 1 to 7.
void bind_customer(SQLite::Statement& statement, const CustomerData& data) {
    bind_optional(statement, 1, data.name);
    statement.bind(2, data.company);
    statement.bind(3, data.phone);
    statement.bind(4, data.email);
    statement.bind(5, data.tags);
    statement.bind(6, data.notes);
    statement.bind(7, data.favorite);
}

// Binds the six connection fields to the parameters 1 to 6.
void bind_connection(SQLite::Statement& statement, const ConnectionData& data) {
    statement.bind(1, data.type);
    bind_optional(statement, 2, data.address);
    statement.bind(3, data.label);
    statement.bind(4, data.username);
    statement.bind(5, data.password_enc);
    if (data.credential_id) {
        statement.bind(6, *data.credential_id);
    } else {
        statement.bind(6);
    }
}

bool is_given(std::optional<Id> id) {
    return id.has_value() && *id != 0;
}

} // namespace

std::vector<Customer> list_customers(const std::string& search, const std::string& tag,
                                     bool favorites_only) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database, LIST_CUSTOMERS_SQL);
        query.bind(":search", search);
        query.bind(":tag", tag);
        query.bind(":tag_pattern", "%," + text::without_spaces(tag) + ",%");
        query.bind(":favorites_only", favorites_only ? 1 : 0);
        std::vector<Customer> customers;
        const ColumnPlaces places(query);
        const StatementRow row{query, places};
        while (query.executeStep()) {
            Customer customer = customer_from(row);
            customer.conn_summary = row.optional_text("conn_summary");
            customer.last_session = row.optional_text("last_session");
            customers.push_back(std::move(customer));
        }
        return in_list_order(std::move(customers));
    });
}

std::vector<CustomerName> list_customer_names() {
    return with_database([](SQLite::Database& database) {
        SQLite::Statement query(database, "SELECT id, name, favorite FROM customers");
        std::vector<CustomerName> names;
        while (query.executeStep()) {
            names.push_back(
                {query.getColumn(0).getInt64(), text(query, 1), query.getColumn(2).getInt()});
        }
        return in_list_order(std::move(names));
    });
}

std::optional<Customer> get_customer(Id cid) {
    return with_database([&](SQLite::Database& database) -> std::optional<Customer> {
        SQLite::Statement query(database, "SELECT * FROM customers WHERE id = ?");
        query.bind(1, cid);
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return read_customer(query);
    });
}

Id save_customer(const CustomerData& data, std::optional<Id> cid) {
    return with_database([&](SQLite::Database& database) -> Id {
        if (is_given(cid)) {
            SQLite::Statement update(database,
                                     "UPDATE customers SET name = ?1, company = ?2, phone = ?3, "
                                     "email = ?4, tags = ?5, notes = ?6, favorite = ?7, "
                                     "updated = ?8 WHERE id = ?9");
            bind_customer(update, data);
            update.bind(8, now_text());
            update.bind(9, *cid);
            update.exec();
            return *cid;
        }
        return Inserter(database).customer(data);
    });
}

void set_hourly_rate(Id cid, std::optional<std::int64_t> cents) {
    with_database([&](SQLite::Database& database) { Inserter(database).hourly_rate(cid, cents); });
}

void check_hourly_rate(std::optional<std::int64_t> cents) {
    if (cents && !billing::in_range(*cents)) {
        throw std::invalid_argument("Der Stundensatz " + billing::format_cents(*cents) +
                                    " liegt nicht zwischen 0.00 und " +
                                    billing::format_cents(billing::LARGEST_CENTS) + ".");
    }
}

void set_address(Id cid, const CustomerAddress& address) {
    with_database([&](SQLite::Database& database) { Inserter(database).address(cid, address); });
}

void set_favorite(Id cid, bool fav) {
    with_database([&](SQLite::Database& database) {
        SQLite::Statement update(database, "UPDATE customers SET favorite = ? WHERE id = ?");
        update.bind(1, fav ? 1 : 0);
        update.bind(2, cid);
        update.exec();
    });
}

void delete_customer(Id cid) {
    with_database([&](SQLite::Database& database) {
        SQLite::Statement invoiced(database, "SELECT COUNT(*) FROM invoices WHERE customer_id = ?");
        invoiced.bind(1, cid);
        invoiced.executeStep();
        if (const int count = invoiced.getColumn(0).getInt(); count > 0) {
            throw InvoiceRefused(kept_for_invoices(count));
        }
        SQLite::Statement remove(database, "DELETE FROM customers WHERE id = ?");
        remove.bind(1, cid);
        remove.exec();
    });
}

std::vector<std::string> all_tags() {
    const std::set<std::string> distinct = with_database([](SQLite::Database& database) {
        SQLite::Statement query(database,
                                "SELECT tags FROM customers WHERE tags IS NOT NULL AND tags != ''");
        std::set<std::string> tags;
        while (query.executeStep()) {
            add_tags(query.getColumn(0).getString(), tags);
        }
        return tags;
    });
    return in_german_order(distinct);
}

int count_customers() {
    return with_database([](SQLite::Database& database) {
        return database.execAndGet("SELECT COUNT(*) FROM customers").getInt();
    });
}

std::vector<Connection> list_connections(Id cid) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database,
                                "SELECT * FROM connections WHERE customer_id = ? ORDER BY id");
        query.bind(1, cid);
        std::vector<Connection> connections;
        while (query.executeStep()) {
            connections.push_back(read_connection(query));
        }
        return connections;
    });
}

std::optional<Connection> get_connection(Id conn_id) {
    return with_database([&](SQLite::Database& database) -> std::optional<Connection> {
        SQLite::Statement query(database, "SELECT * FROM connections WHERE id = ?");
        query.bind(1, conn_id);
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return read_connection(query);
    });
}

Id save_connection(Id cid, const ConnectionData& data, std::optional<Id> conn_id) {
    return with_database([&](SQLite::Database& database) -> Id {
        if (is_given(conn_id)) {
            SQLite::Statement update(database,
                                     "UPDATE connections SET type = ?1, address = ?2, label = ?3, "
                                     "username = ?4, password_enc = ?5, credential_id = ?6 "
                                     "WHERE id = ?7");
            bind_connection(update, data);
            update.bind(7, *conn_id);
            update.exec();
            return *conn_id;
        }
        return Inserter(database).connection(cid, data);
    });
}

void delete_connection(Id conn_id) {
    with_database([&](SQLite::Database& database) {
        SQLite::Statement remove(database, "DELETE FROM connections WHERE id = ?");
        remove.bind(1, conn_id);
        remove.exec();
    });
}

bool has_stored_passwords(std::optional<Id> apart_from) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database, "SELECT EXISTS (SELECT 1 FROM connections WHERE "
                                          "password_enc != '' AND id IS NOT ?) OR EXISTS "
                                          "(SELECT 1 FROM credentials WHERE password_enc != '')");
        if (apart_from) {
            query.bind(1, *apart_from);
        }
        query.executeStep();
        return query.getColumn(0).getInt() != 0;
    });
}

Inserter::Inserter(SQLite::Database& database) : database_(database) {}

Inserter::~Inserter() = default;

Id Inserter::customer(const CustomerData& data) {
    if (!customer_insert_) {
        customer_insert_ = std::make_unique<SQLite::Statement>(
            database_, "INSERT INTO customers (name, company, phone, email, tags, notes, "
                       "favorite, created, updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
    }
    SQLite::Statement& insert = *customer_insert_;
    insert.reset();
    bind_customer(insert, data);
    insert.bind(8, now_text());
    insert.exec();
    return database_.getLastInsertRowid();
}

Id Inserter::connection(Id cid, const ConnectionData& data) {
    if (!connection_insert_) {
        connection_insert_ = std::make_unique<SQLite::Statement>(
            database_, "INSERT INTO connections (type, address, label, username, password_enc, "
                       "credential_id, customer_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    }
    SQLite::Statement& insert = *connection_insert_;
    insert.reset();
    bind_connection(insert, data);
    insert.bind(7, cid);
    insert.exec();
    return database_.getLastInsertRowid();
}

void Inserter::address(Id cid, const CustomerAddress& address) {
    SQLite::Statement update(database_, "UPDATE customers SET street = ?, postal_code = ?, "
                                        "town = ?, country = ? WHERE id = ?");
    update.bind(1, address.street);
    update.bind(2, address.postal_code);
    update.bind(3, address.town);
    update.bind(4, address.country);
    update.bind(5, cid);
    update.exec();
}

std::optional<Id> Inserter::credential_named(Id cid, const std::string& name) {
    SQLite::Statement query(database_, "SELECT id FROM credentials WHERE name = ? AND "
                                       "(customer_id = ? OR customer_id IS NULL) "
                                       "ORDER BY customer_id IS NULL, id LIMIT 1");
    query.bind(1, name);
    query.bind(2, cid);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return query.getColumn(0).getInt64();
}

void Inserter::hourly_rate(Id cid, std::optional<std::int64_t> cents) {
    check_hourly_rate(cents);
    SQLite::Statement update(database_, "UPDATE customers SET hourly_rate = ? WHERE id = ?");
    if (cents) {
        update.bind(1, *cents);
    } else {
        update.bind(1);
    }
    update.bind(2, cid);
    update.exec();
}

} // namespace db
