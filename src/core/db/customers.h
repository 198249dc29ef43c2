// Customers and their connections.
#pragma once

#include "core/db/records.h"
#include "core/db/row_writer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace db {

// The fields a save writes; a field not given is written as empty text (favorite as 0).
// A name or address of nothing is written as NULL, which the schema refuses.
struct CustomerData {
    std::optional<std::string> name = std::string();
    std::string company;
    std::string phone;
    std::string email;
    std::string tags;
    std::string notes;
    int favorite = 0;
    // The row version the data was loaded at (a team's check against lost updates).
    std::optional<std::int64_t> version;
};

// The billing address an invoice is sent to; kept apart from the fields of the customer CSV.
struct CustomerAddress {
    std::string street;
    std::string postal_code;
    std::string town;
    std::string country;
};

struct ConnectionData {
    std::string type;
    std::optional<std::string> address = std::string();
    std::string label;
    std::string username;
    std::string password_enc;
    // The row version the data was loaded at (a team's check against lost updates).
    std::optional<std::int64_t> version;
    // The credential entry used instead of username and password; those stay in the row.
    std::optional<Id> credential_id;
};

// Customers that pass the search text, the tag and the favourites filter, favourites first,
// then by name as German readers expect (case and accents aside, umlauts as their base
// letter); each with conn_summary and last_session. Every word of the search has to occur in
// a field of the customer or of one of its connections, compared by search key
// (core/search_query.h); a connection's address is compared without its blanks.
std::vector<Customer> list_customers(const std::string& search = {}, const std::string& tag = {},
                                     bool favorites_only = false);
// Every customer's id and name in the order of the unfiltered list_customers, for a choice of
// customers that shows only names.
struct CustomerName {
    Id id = 0;
    std::string name;
    int favorite = 0;
};
std::vector<CustomerName> list_customer_names();
std::optional<Customer> get_customer(Id cid);
// Updates the customer when cid is given (not 0), else inserts; returns the id.
Id save_customer(const CustomerData& data, std::optional<Id> cid = std::nullopt);
// The customer's own hourly rate in cents; nothing = the default rate applies. A rate out of
// range is refused with std::invalid_argument and stores nothing.
void set_hourly_rate(Id cid, std::optional<std::int64_t> cents);
// The refusal of a rate out of range, for either store.
void check_hourly_rate(std::optional<std::int64_t> cents);
// Replaces the customer's billing address; `updated` stays.
void set_address(Id cid, const CustomerAddress& address);
void set_favorite(Id cid, bool fav);
// Deletes the customer with its connections and sessions. A customer with invoices is kept,
// refused with InvoiceRefused (db/invoices.h): an invoice is never deleted.
void delete_customer(Id cid);
std::vector<std::string> all_tags();
int count_customers();

std::vector<Connection> list_connections(Id cid);
std::optional<Connection> get_connection(Id conn_id);
// Updates the connection when conn_id is given (not 0), else inserts one for cid.
Id save_connection(Id cid, const ConnectionData& data, std::optional<Id> conn_id = std::nullopt);
void delete_connection(Id conn_id);
// Whether a connection, apart from the given one, or a credential entry holds a protected
// password.
bool has_stored_passwords(std::optional<Id> apart_from = std::nullopt);

// Inserts on a connection the caller holds open, for operations made of many saves; each
// statement is prepared at its first use and reused for every further row.
class Inserter final : public RowWriter {
public:
    explicit Inserter(SQLite::Database& database);
    ~Inserter() override;
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    Id customer(const CustomerData& data) override;
    Id connection(Id cid, const ConnectionData& data) override;
    void hourly_rate(Id cid, std::optional<std::int64_t> cents) override;
    void address(Id cid, const CustomerAddress& address) override;
    std::optional<Id> credential_named(Id cid, const std::string& name) override;

private:
    SQLite::Database& database_;
    std::unique_ptr<SQLite::Statement> customer_insert_;
    std::unique_ptr<SQLite::Statement> connection_insert_;
};

} // namespace db
