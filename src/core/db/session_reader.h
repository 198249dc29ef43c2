// How a row of a session query becomes a Session, the same in the local file and on the team
// server: each store hands its row through a small reader of its own.
#pragma once

#include "core/db/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace db {

// The columns of a session query, by the names both stores' queries give them.
enum class SessionColumn {
    id,
    customer_id,
    connection_id,
    conn_type,
    quick_address,
    started,
    ended,
    note,
    started_offset,
    ended_offset,
    customer,
    company,
    hourly_rate,
    invoiced_at,
    invoice_id,
    invoice_number,
};

inline constexpr std::array<const char*, 16> SESSION_COLUMN_NAMES = {
    "id",          "customer_id", "connection_id",  "conn_type",     "quick_address", "started",
    "ended",       "note",        "started_offset", "ended_offset",  "customer",      "company",
    "hourly_rate", "invoiced_at", "invoice_id",     "invoice_number"};

// The places of a query's columns, looked up once for all its rows by `place(name)`.
template <class Place> std::array<int, SESSION_COLUMN_NAMES.size()> session_columns(Place place) {
    std::array<int, SESSION_COLUMN_NAMES.size()> places{};
    for (std::size_t column = 0; column < places.size(); ++column) {
        places[column] = place(SESSION_COLUMN_NAMES[column]);
    }
    return places;
}

// A stored offset in minutes; anything beyond an int is beyond every offset too, and stays
// unreadable.
std::optional<int> stored_offset(std::optional<std::int64_t> minutes);

// The real duration of an ended session, or that its time cannot be read.
void count_duration(Session& session);

// `row` reads one column of one row: integer, text, optional_text, optional_integer, and
// rate(column, customer id) for a customer's checked hourly rate.
template <class Row> Session read_session(const Row& row) {
    using Column = SessionColumn;
    Session session;
    session.id = row.integer(Column::id);
    session.customer_id = row.optional_integer(Column::customer_id);
    session.connection_id = row.optional_integer(Column::connection_id);
    session.conn_type = row.text(Column::conn_type);
    session.quick_address = row.text(Column::quick_address);
    session.started = row.text(Column::started);
    session.ended = row.optional_text(Column::ended);
    session.note = row.text(Column::note);
    session.started_offset = stored_offset(row.optional_integer(Column::started_offset));
    session.ended_offset = stored_offset(row.optional_integer(Column::ended_offset));
    session.customer = session.customer_id ? row.text(Column::customer) : NO_CUSTOMER;
    session.company = row.text(Column::company);
    // Counted here rather than in SQL, which knows neither the offsets of old rows nor the
    // local rules; date functions on every row also made the list 30 % slower.
    count_duration(session);
    if (session.customer_id) {
        session.hourly_rate = row.rate(Column::hourly_rate, *session.customer_id);
    }
    session.invoiced_at = row.optional_text(Column::invoiced_at);
    session.invoice_id = row.optional_integer(Column::invoice_id);
    session.invoice_number = row.optional_text(Column::invoice_number);
    return session;
}

} // namespace db
