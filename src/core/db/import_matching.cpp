#include "core/db/import_matching.h"

#include "core/text.h"
#include "core/text_case.h"

namespace db {

StoredForImport::CustomerKey StoredForImport::customer_key(const std::string& name,
                                                           const std::string& company) {
    return {text_case::to_lower(text::trimmed(name)), text_case::to_lower(text::trimmed(company))};
}

StoredForImport::ConnectionKey StoredForImport::connection_key(Id customer, const std::string& type,
                                                               const std::string& address) {
    return {customer, type, text_case::to_lower(text::without_spaces(address))};
}

void StoredForImport::add_customer(Id id, const std::string& name, const std::string& company) {
    customers_.emplace(customer_key(name, company), id);
}

void StoredForImport::add_connection(Id customer, const std::string& type,
                                     const std::string& address) {
    connections_.insert(connection_key(customer, type, address));
}

ImportOutcome write_form(const importing::Form& form, StoredForImport stored, RowWriter& writer) {
    ImportOutcome outcome;
    outcome.skipped = form.skipped;
    for (const importing::Customer& customer : form.customers) {
        const auto match = stored.customers_.find(
            StoredForImport::customer_key(customer.data.name.value_or(""), customer.data.company));
        const bool matched = match != stored.customers_.end();
        Id id = 0;
        if (matched) {
            id = match->second;
            ++outcome.completed;
        } else {
            id = writer.customer(customer.data);
            if (customer.hourly_rate) {
                writer.hourly_rate(id, customer.hourly_rate);
            }
            writer.address(id, customer.address);
            ++outcome.created;
        }
        for (std::size_t place = 0; place < customer.connections.size(); ++place) {
            ConnectionData connection = customer.connections[place];
            const std::string address = connection.address.value_or("");
            if (matched &&
                !stored.connections_
                     .insert(StoredForImport::connection_key(id, connection.type, address))
                     .second) {
                outcome.skipped.push_back({customer.origin, "Verbindung „" + address +
                                                                "“ gibt es bei „" +
                                                                *customer.data.name + "“ schon"});
                continue;
            }
            if (const auto named = customer.credentials.find(place);
                named != customer.credentials.end()) {
                connection.credential_id = writer.credential_named(id, named->second);
                if (!connection.credential_id) {
                    outcome.skipped.push_back(
                        {customer.origin, "Zugangsdaten „" + named->second + "“ zu „" + address +
                                              "“ gibt es nicht; die Verbindung ist ohne sie "
                                              "übernommen"});
                }
            }
            writer.connection(id, connection);
            ++outcome.connections;
        }
    }
    return outcome;
}

} // namespace db
