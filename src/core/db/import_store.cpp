#include "core/db/import_store.h"

#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/text.h"
#include "core/text_case.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace db {

namespace {

using CustomerKey = std::pair<std::string, std::string>;
using ConnectionKey = std::tuple<Id, std::string, std::string>;

CustomerKey customer_key(const std::string& name, const std::string& company) {
    return {text_case::to_lower(text::trimmed(name)), text_case::to_lower(text::trimmed(company))};
}

ConnectionKey connection_key(Id customer, const std::string& type, const std::string& address) {
    return {customer, type, text_case::to_lower(text::without_spaces(address))};
}

// The customers and connections already stored, by the keys an import matches them with.
struct Existing {
    std::map<CustomerKey, Id> customers;
    std::set<ConnectionKey> connections;
};

Existing existing_in(SQLite::Database& database) {
    Existing existing;
    SQLite::Statement customers(database, "SELECT id, name, company FROM customers ORDER BY id");
    while (customers.executeStep()) {
        existing.customers.emplace(customer_key(text(customers, 1), text(customers, 2)),
                                   customers.getColumn(0).getInt64());
    }
    SQLite::Statement connections(database, "SELECT customer_id, type, address FROM connections");
    while (connections.executeStep()) {
        existing.connections.insert(connection_key(connections.getColumn(0).getInt64(),
                                                   text(connections, 1), text(connections, 2)));
    }
    return existing;
}

} // namespace

ImportOutcome write_import(const importing::Form& form, ExistingCustomers existing_customers,
                           const std::filesystem::path& backup_folder) {
    ImportOutcome outcome;
    outcome.skipped = form.skipped;
    outcome.backup = backup_before_import(backup_folder);
    with_database([&](SQLite::Database& database) {
        Existing existing;
        if (existing_customers == ExistingCustomers::Complete) {
            existing = existing_in(database);
        }
        Inserter inserter(database);
        for (const importing::Customer& customer : form.customers) {
            const auto match = existing.customers.find(
                customer_key(customer.data.name.value_or(""), customer.data.company));
            Id id = 0;
            if (match != existing.customers.end()) {
                id = match->second;
                ++outcome.completed;
            } else {
                id = inserter.customer(customer.data);
                if (customer.hourly_rate) {
                    inserter.hourly_rate(id, customer.hourly_rate);
                }
                inserter.address(id, customer.address);
                ++outcome.created;
            }
            for (const ConnectionData& connection : customer.connections) {
                const std::string address = connection.address.value_or("");
                if (match != existing.customers.end() &&
                    !existing.connections.insert(connection_key(id, connection.type, address))
                         .second) {
                    outcome.skipped.push_back(
                        {customer.origin, "Verbindung „" + address + "“ gibt es bei „" +
                                              *customer.data.name + "“ schon"});
                    continue;
                }
                inserter.connection(id, connection);
                ++outcome.connections;
            }
        }
    });
    return outcome;
}

} // namespace db
