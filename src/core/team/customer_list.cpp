#include "core/team/customer_list.h"

#include "core/db/customer_order.h"
#include "core/db/customer_search_text.h"
#include "core/team/connection.h"
#include "core/team/result_row.h"
#include "core/team/tag_filter.h"

#include <unordered_map>
#include <utility>

namespace team {

namespace {

// The local list query's columns (core/db/customer_list_query.h) but conn_summary; the latest
// start by its bytes, as SQLite compares texts.
constexpr const char* CUSTOMERS_SQL = R"(
SELECT cu.*,
    (SELECT max(s.started COLLATE "C") FROM sessions AS s WHERE s.customer_id = cu.id) AS last_session
FROM customers AS cu
)";

// What a customer's connections add: conn_summary as the local query makes it ("type:address"
// in id order, "|" between) and the search text's connection lines.
struct ConnectionsOf {
    std::optional<std::string> summary;
    std::string lines;
};

std::unordered_map<db::Id, ConnectionsOf> connections_of(Connection& connection) {
    const Result rows =
        connection.exec("SELECT customer_id, type, address, label FROM connections ORDER BY id");
    const int customer = rows.column("customer_id");
    const int type = rows.column("type");
    const int address = rows.column("address");
    const int label = rows.column("label");
    std::unordered_map<db::Id, ConnectionsOf> connections;
    for (int row = 0; row < rows.rows(); ++row) {
        ConnectionsOf& of = connections[rows.integer(row, customer)];
        const std::string at = rows.text(row, address);
        if (of.summary) {
            *of.summary += '|';
        } else {
            of.summary.emplace();
        }
        *of.summary += rows.text(row, type) + ":" + at;
        db::add_connection_lines(of.lines, at, rows.text(row, label));
    }
    return connections;
}

std::string search_text(const db::Customer& customer, const std::string& connection_lines) {
    std::string text;
    for (const std::string* field :
         {&customer.name, &customer.company, &customer.phone, &customer.email, &customer.notes}) {
        db::add_line(text, *field);
    }
    db::add_line(text, customer.tags.value_or(""));
    text += connection_lines;
    return text;
}

} // namespace

CustomerList::CustomerList(Connection& connection) {
    auto [customers, connections] = connection.transaction([](Connection& reading) {
        reading.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        const Result rows = reading.exec(CUSTOMERS_SQL);
        const Columns columns(rows);
        const int last_session = rows.column("last_session");
        std::vector<db::Customer> read;
        read.reserve(static_cast<size_t>(rows.rows()));
        for (int row = 0; row < rows.rows(); ++row) {
            db::Customer customer = customer_at({rows, columns, row});
            customer.last_session = rows.optional_text(row, last_session);
            read.push_back(std::move(customer));
        }
        return std::pair(std::move(read), connections_of(reading));
    });
    customers = db::in_list_order(std::move(customers));
    listed_.reserve(customers.size());
    const ConnectionsOf none;
    for (db::Customer& customer : customers) {
        const auto found = connections.find(customer.id);
        const ConnectionsOf& of = found != connections.end() ? found->second : none;
        customer.conn_summary = of.summary;
        search_key::SearchText text(search_text(customer, of.lines));
        std::optional<std::string> framed_tags = TagFilter::framed(customer.tags);
        listed_.push_back({std::move(customer), std::move(text), std::move(framed_tags)});
    }
}

std::vector<db::Customer> CustomerList::filtered(const std::string& search, const std::string& tag,
                                                 bool favorites_only) const {
    const search_key::SearchQuery query(search);
    const TagFilter tag_filter(tag);
    // The list is in list order already, and so is every part of it.
    std::vector<db::Customer> customers;
    for (const Listed& listed : listed_) {
        if ((favorites_only && listed.customer.favorite != 1) ||
            !tag_filter.passes(listed.framed_tags) ||
            (!search.empty() && !query.matches(listed.search_text))) {
            continue;
        }
        customers.push_back(listed.customer);
    }
    return customers;
}

} // namespace team
