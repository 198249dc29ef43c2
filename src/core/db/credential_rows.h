// Credential entries from a row of either store, and their order, for both stores. A Row
// reads as in customer_rows.h.
#pragma once

#include "core/db/customer_order.h"
#include "core/db/records.h"
#include "core/search_key.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace db {

template <class Row> Credential credential_from(const Row& row) {
    Credential credential;
    credential.id = row.integer("id");
    credential.customer_id = row.optional_integer("customer_id");
    credential.name = row.text("name");
    credential.username = row.text("username");
    credential.password_enc = row.text("password_enc");
    credential.version = row.integer("version");
    credential.updated_by = row.text("updated_by");
    return credential;
}

// By name as the customer list sorts: search key, then bytes, then id.
inline std::vector<Credential> in_name_order(std::vector<Credential> credentials) {
    std::stable_sort(credentials.begin(), credentials.end(),
                     [](const Credential& first, const Credential& second) {
                         return std::make_tuple(search_key::plain(first.name),
                                                std::cref(first.name), first.id) <
                                std::make_tuple(search_key::plain(second.name),
                                                std::cref(second.name), second.id);
                     });
    return credentials;
}

// A connection that uses an entry, with what the customer list sorts its customer by.
struct UseRow {
    Id connection_id = 0;
    std::string customer;
    int favorite = 0;
    std::string label;
    std::string address;
};

// The uses by customer as the customer list sorts, a customer's connections as added; each
// connection named by its label, else by its address.
inline std::vector<CredentialUse> uses_in_order(const std::vector<UseRow>& rows) {
    struct Listed {
        const UseRow* row;
        const std::string& name;
        int favorite;
        Id id;
    };
    std::vector<Listed> listed;
    for (const UseRow& row : rows) {
        listed.push_back({&row, row.customer, row.favorite, row.connection_id});
    }
    std::vector<CredentialUse> uses;
    for (const Listed& entry : in_list_order(std::move(listed))) {
        const UseRow& row = *entry.row;
        uses.push_back(
            {row.connection_id, row.customer, row.label.empty() ? row.address : row.label});
    }
    return uses;
}

} // namespace db
