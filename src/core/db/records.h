// The records the data store's operations take and return: plain values, free of the
// database library, so that every layer above may hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    // The billing address; empty texts in rows of older versions.
    std::string street;
    std::string postal_code;
    std::string town;
    std::string country;
    // A team's row version and the technician who wrote the row last; 0 and empty locally.
    std::int64_t version = 0;
    std::string updated_by;
};

struct Connection {
    Id id = 0;
    Id customer_id = 0;
    std::string type;
    std::string address;
    std::string label;
    std::string username;
    std::string password_enc;
    // A team's row version and the technician who wrote the row last; 0 and empty locally.
    std::int64_t version = 0;
    std::string updated_by;
    // The credential entry whose user name and password it uses instead of its own.
    std::optional<Id> credential_id;
};

// A named user name and password ("Zugangsdaten") that connections use instead of their own:
// one customer's, or for every customer's connections (the technician's own accounts).
struct Credential {
    Id id = 0;
    // Nothing: for every customer.
    std::optional<Id> customer_id;
    std::string name;
    std::string username;
    std::string password_enc;
    // A team's row version and the technician who wrote the row last; 0 and empty locally.
    std::int64_t version = 0;
    std::string updated_by;
};

// A connection that uses a credential entry, as the question before its delete names it.
struct CredentialUse {
    Id connection_id = 0;
    std::string customer;
    // The connection's label, or its address when it has none.
    std::string connection;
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
    // The invoice that bills it; nothing for a session marked by a saved statement.
    std::optional<Id> invoice_id;
    // That invoice's number.
    std::optional<std::string> invoice_number;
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
    // Who worked: a team's technician; empty in the local file.
    std::string technician;
};

enum class InvoiceState {
    Open,
    Paid,
    Cancelled,
};

struct Invoice {
    Id id = 0;
    std::string number;
    int year = 0;
    // Its place in the count of invoice numbers.
    std::int64_t sequence = 0;
    Id customer_id = 0;
    std::string customer;
    // Days as YYYY-MM-DD: made, due, and the range of days it covers.
    std::string created;
    std::string due;
    std::string range_from;
    std::string range_to;
    std::int64_t net_cents = 0;
    // Basis points (810 = 8.1 %); nothing when no VAT is charged.
    std::optional<int> vat_rate;
    std::int64_t vat_cents = 0;
    // What the rounding to 5 Rappen added to net and VAT (negative when it took away).
    std::int64_t rounding_cents = 0;
    std::int64_t total_cents = 0;
    std::string currency;
    InvoiceState state = InvoiceState::Open;
    // The day it was paid, YYYY-MM-DD.
    std::optional<std::string> paid_at;
    // When it was cancelled, YYYY-MM-DDTHH:MM:SS.
    std::optional<std::string> cancelled_at;
    // What its PDF prints beyond the amounts (core/invoice_snapshot.h), as JSON text; empty for
    // invoices made before it was kept.
    std::string snapshot;
    // The sessions it bills, oldest first; filled by get_invoice only.
    std::vector<Session> sessions;
};

// A block of hours a customer paid for in advance ("Kontingent"), drawn down by the billable
// minutes of its calls.
struct HourBlock {
    Id id = 0;
    Id customer_id = 0;
    std::int64_t minutes = 0;
    // Days as YYYY-MM-DD: it covers the calls of these days, both included; no end is open.
    std::string start;
    std::optional<std::string> end;
    std::int64_t price_cents = 0;
    std::string created;
};

} // namespace db
