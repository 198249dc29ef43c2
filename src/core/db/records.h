// The records the data store's operations take and return: plain values, free of the
// database library, so that every layer above may hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace db {

using Id = std::int64_t;

// What the reports name a session's customer by while it has none.
inline constexpr const char* NO_CUSTOMER = "Ohne Kunde";

// Records are snapshots of one row: plain values that outlive their connection.
struct Customer {
    Id id = 0;
    std::string name;
    std::string company;
    std::string phone;
    std::string email;
    std::optional<std::string> tags;
    std::string notes;
    int favorite = 0;
    std::string created;
    std::string updated;
    // Added by list_customers only.
    std::optional<std::string> conn_summary;
    std::optional<std::string> last_session;
    // Hourly rate in cents; nothing = the default rate.
    std::optional<std::int64_t> hourly_rate;
};

struct Connection {
    Id id = 0;
    Id customer_id = 0;
    std::string type;
    std::string address;
    std::string label;
    std::string username;
    std::string password_enc;
};

struct Session {
    Id id = 0;
    // Nothing for a quick connect not yet assigned to a customer.
    std::optional<Id> customer_id;
    std::optional<Id> connection_id;
    std::string conn_type;
    // The ID or address typed for a quick connect; empty for a stored connection's session.
    std::string quick_address;
    std::string started;
    std::optional<std::string> ended;
    std::string note;
    std::optional<std::string> invoiced_at;
    // Minutes east of UTC at the start and at the end; nothing in rows of older versions.
    std::optional<int> started_offset;
    std::optional<int> ended_offset;
    // Added by list_sessions only; NO_CUSTOMER for a session without a customer.
    std::string customer;
    std::string company;
    // The duration rounded to whole minutes; 0 while the session runs.
    int minutes = 0;
    // The exact duration; nothing while the session runs or when its time is unreadable.
    std::optional<std::int64_t> seconds;
    // An ended session whose start or end cannot be read: no duration, bills nothing.
    bool time_unreadable = false;
    // The customer's own hourly rate in cents, if any.
    std::optional<std::int64_t> hourly_rate;
};

} // namespace db
