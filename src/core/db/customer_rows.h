// Customer and connection records from a row of either store. A Row gives, by column name,
// text (NULL as empty), optional_text, integer, and rate (a customer's hourly rate as
// optional_rate reads it, database.h).
#pragma once

#include "core/db/records.h"

#include <string>

namespace db {

// Whose hourly rate the log's warnings about a stored rate name.
inline std::string rate_owner(Id customer_id) {
    return "Kunde " + std::to_string(customer_id);
}

template <class Row> Customer customer_from(const Row& row) {
    Customer customer;
    customer.id = row.integer("id");
    customer.name = row.text("name");
    customer.company = row.text("company");
    customer.phone = row.text("phone");
    customer.email = row.text("email");
    customer.tags = row.optional_text("tags");
    customer.notes = row.text("notes");
    customer.favorite = static_cast<int>(row.integer("favorite"));
    customer.created = row.text("created");
    customer.updated = row.text("updated");
    customer.hourly_rate = row.rate("hourly_rate", customer.id);
    customer.street = row.text("street");
    customer.postal_code = row.text("postal_code");
    customer.town = row.text("town");
    customer.country = row.text("country");
    return customer;
}

template <class Row> Connection connection_from(const Row& row) {
    Connection connection;
    connection.id = row.integer("id");
    connection.customer_id = row.integer("customer_id");
    connection.type = row.text("type");
    connection.address = row.text("address");
    connection.label = row.text("label");
    connection.username = row.text("username");
    connection.password_enc = row.text("password_enc");
    connection.credential_id = row.optional_integer("credential_id");
    return connection;
}

} // namespace db
