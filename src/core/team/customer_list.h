// The team's whole customer list as one read of the server gave it, kept for the searches of
// many keystrokes: each customer in list order with what the filters compare, so that a
// search filters in memory with the local store's own search code.
#pragma once

#include "core/db/records.h"
#include "core/search_query.h"

#include <optional>
#include <string>
#include <vector>

namespace team {

class Connection;

class CustomerList {
public:
    // Reads every customer with conn_summary and last_session, and the connections' search
    // lines, in one snapshot.
    explicit CustomerList(Connection& connection);

    // As db::list_customers gives them.
    std::vector<db::Customer> filtered(const std::string& search, const std::string& tag,
                                       bool favorites_only) const;

private:
    struct Listed {
        db::Customer customer;
        search_key::SearchText search_text;
        std::optional<std::string> framed_tags;
    };
    std::vector<Listed> listed_;
};

} // namespace team
