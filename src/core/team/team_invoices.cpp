// The team's invoices. Making one locks the rows of its sessions, so that of two technicians
// billing the same sessions at once one wins and the other is told who was first; the numbers
// are counted under a lock of their own, so that none is given twice or skipped.
#include "core/db/billing_rows.h"
#include "core/db/database.h"
#include "core/db/invoice_billing.h"
#include "core/db/session_queries.h"
#include "core/team/result_row.h"
#include "core/team/team_hour_blocks.h"
#include "core/team/team_session_rows.h"
#include "core/team/team_store.h"

#include <algorithm>
#include <map>
#include <utility>

namespace team {

namespace {

// Any number of the program's own, for the lock under which invoice numbers are counted.
constexpr const char* NUMBER_LOCK = "4711020502";

constexpr const char* INVOICES_WITH_CUSTOMER =
    "SELECT i.*, cu.name AS customer FROM invoices AS i JOIN customers AS cu ON cu.id = "
    "i.customer_id";

// "{3,5,8}", the ids as one bigint[] parameter.
std::string id_array(const std::vector<Id>& ids) {
    std::string array = "{";
    for (const Id id : ids) {
        array += (array.size() > 1 ? "," : "") + std::to_string(id);
    }
    return array + "}";
}

std::vector<db::Invoice> read_invoices(const Result& result) {
    const Columns columns(result);
    std::vector<db::Invoice> invoices;
    for (int row = 0; row < result.rows(); ++row) {
        invoices.push_back(db::invoice_from(ResultRow{result, columns, row}));
    }
    return invoices;
}

std::optional<db::Invoice> invoice_in(Connection& connection, Id invoice_id) {
    std::vector<db::Invoice> found = read_invoices(
        connection.exec(std::string(INVOICES_WITH_CUSTOMER) + " WHERE i.id = $1", {invoice_id}));
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

// The invoice, its row locked until the transaction ends.
db::Invoice locked_invoice(Connection& connection, Id invoice_id) {
    connection.exec("SELECT id FROM invoices WHERE id = $1 FOR UPDATE", {invoice_id});
    return db::existing_invoice(invoice_in(connection, invoice_id));
}

std::optional<db::Customer> addressed_in(Connection& connection, Id customer) {
    const Result result = connection.exec("SELECT name, company, street, postal_code, town, "
                                          "country FROM customers WHERE id = $1",
                                          {customer});
    if (result.rows() == 0) {
        return std::nullopt;
    }
    db::Customer addressed;
    addressed.name = result.text(0, "name");
    addressed.company = result.text(0, "company");
    addressed.street = result.text(0, "street");
    addressed.postal_code = result.text(0, "postal_code");
    addressed.town = result.text(0, "town");
    addressed.country = result.text(0, "country");
    return addressed;
}

// A session asked for, and who marked it when an invoice bills it already.
struct Asked {
    db::Session session;
    std::string marked_by;
};

std::map<Id, Asked> asked_sessions(Connection& connection, const std::vector<Id>& sids) {
    const Result result = connection.exec(
        DB_SESSIONS_WITH_CUSTOMER " WHERE s.id = ANY($1::bigint[])", {id_array(sids)});
    std::vector<db::Session> sessions = read_sessions(result);
    std::map<Id, Asked> asked;
    for (int row = 0; row < result.rows(); ++row) {
        db::Session& session = sessions[static_cast<std::size_t>(row)];
        asked.emplace(session.id, Asked{std::move(session), result.text(row, "updated_by")});
    }
    return asked;
}

// Refuses sessions that another invoice bills already, naming each with its invoice and the
// technician who made it: the one met when two bill the same sessions at once.
void refuse_billed_elsewhere(const std::vector<Id>& sids, const std::map<Id, Asked>& asked) {
    std::string told;
    std::vector<Id> named;
    for (const Id sid : sids) {
        const auto found = asked.find(sid);
        if (found == asked.end() || !found->second.session.invoice_number ||
            std::find(named.begin(), named.end(), sid) != named.end()) {
            continue;
        }
        named.push_back(sid);
        const db::Session& session = found->second.session;
        told += (told.empty() ? "" : " ") + db::session_named(session) +
                " wurde bereits mit Rechnung " + *session.invoice_number + " von " +
                found->second.marked_by + " abgerechnet.";
    }
    if (!told.empty()) {
        throw db::InvoiceRefused(told);
    }
}

db::Billed billed_in(Connection& connection, Id customer, const std::vector<Id>& sids,
                     const billing::Settings& billing) {
    std::map<Id, Asked> asked = asked_sessions(connection, sids);
    refuse_billed_elsewhere(sids, asked);
    return db::billed_of(
        customer, sids,
        [&asked](Id sid) -> std::optional<db::Session> {
            const auto found = asked.find(sid);
            if (found == asked.end()) {
                return std::nullopt;
            }
            return found->second.session;
        },
        block_history_in(connection, customer),
        [&] { return db::recipient_from(addressed_in(connection, customer)).name; }, billing);
}

// The next place in the count: the year's when the numbers show the year, else of all years.
std::int64_t next_sequence(Connection& connection, int year, bool per_year) {
    const Result result =
        per_year ? connection.exec("SELECT coalesce(max(sequence), 0) + 1 AS next FROM invoices "
                                   "WHERE year = $1",
                                   {year})
                 : connection.exec("SELECT coalesce(max(sequence), 0) + 1 AS next FROM invoices");
    return result.integer(0, "next");
}

} // namespace

db::Invoice TeamStore::create_invoice(Id customer, const std::string& from, const std::string& to,
                                      const std::vector<Id>& sids, const billing::Settings& billing,
                                      const billing::InvoiceSettings& invoicing,
                                      const std::string& created, const billing::Sender& sender) {
    const db::InvoiceDays days = db::invoice_days(from, to, created, invoicing);
    std::lock_guard lock(mutex_);
    return connection_.transaction([&](Connection& writing) {
        // Whoever bills these sessions at the same time waits here, and then sees them billed.
        writing.exec("SELECT id FROM sessions WHERE id = ANY($1::bigint[]) ORDER BY id FOR UPDATE",
                     {id_array(sids)});
        const billing::InvoiceRecipient recipient =
            db::recipient_from(addressed_in(writing, customer));
        db::Billed billed = billed_in(writing, customer, sids, billing);
        // Held until the invoice is written: the next one counts on from it.
        writing.exec("SELECT pg_advisory_xact_lock($1::bigint)", {NUMBER_LOCK});
        const std::int64_t sequence =
            next_sequence(writing, days.year, billing::counts_per_year(invoicing.number_pattern));
        const db::Invoice made =
            db::invoice_record(customer, from, to, days, sequence, std::move(billed), recipient,
                               sender, billing, invoicing);
        if (writing.exec("SELECT 1 FROM invoices WHERE number = $1", {made.number}).rows() > 0) {
            throw db::number_taken(made.number);
        }
        const Id invoice_id =
            writing
                .exec("INSERT INTO invoices (number, year, sequence, customer_id, created, due, "
                      "range_from, range_to, net_cents, vat_rate, vat_cents, rounding_cents, "
                      "total_cents, currency, state, snapshot) VALUES ($1, $2, $3, $4, $5, $6, "
                      "$7, $8, $9, $10, $11, $12, $13, $14, $15, $16) RETURNING id",
                      {made.number, made.year, made.sequence, made.customer_id, made.created,
                       made.due, made.range_from, made.range_to, made.net_cents, made.vat_rate,
                       made.vat_cents, made.rounding_cents, made.total_cents, made.currency,
                       db::invoice_state_text(made.state), made.snapshot})
                .integer(0, "id");
        std::vector<Id> billed_ids;
        for (const db::Session& session : made.sessions) {
            billed_ids.push_back(session.id);
        }
        writing.exec("UPDATE sessions SET invoiced_at = $1, invoice_id = $2 "
                     "WHERE id = ANY($3::bigint[])",
                     {db::now_text(), invoice_id, id_array(billed_ids)});
        return db::existing_invoice(invoice_in(writing, invoice_id));
    });
}

billing::InvoiceAmounts TeamStore::invoice_amounts_for(Id customer, const std::vector<Id>& sids,
                                                       const billing::Settings& billing,
                                                       const billing::InvoiceSettings& invoicing) {
    std::lock_guard lock(mutex_);
    const db::Billed billed = connection_.transaction([&](Connection& reading) {
        reading.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        return billed_in(reading, customer, sids, billing);
    });
    return billing::invoice_amounts(billed.net, invoicing.vat_rate, invoicing.swiss_rounding);
}

std::string TeamStore::next_invoice_number(const billing::InvoiceSettings& invoicing,
                                           const std::string& day) {
    db::refuse_unusable_pattern(invoicing);
    db::check_day(day);
    const int year = std::stoi(day.substr(0, 4));
    std::lock_guard lock(mutex_);
    return billing::invoice_number(
        invoicing.number_pattern, year,
        next_sequence(connection_, year, billing::counts_per_year(invoicing.number_pattern)));
}

void TeamStore::cancel_invoice(Id invoice_id) {
    std::lock_guard lock(mutex_);
    connection_.transaction([&](Connection& writing) {
        db::refuse_cancelling(locked_invoice(writing, invoice_id));
        writing.exec(
            "UPDATE invoices SET state = $1, cancelled_at = $2 WHERE id = $3",
            {db::invoice_state_text(db::InvoiceState::Cancelled), db::now_text(), invoice_id});
        writing.exec("UPDATE sessions SET invoiced_at = NULL, invoice_id = NULL "
                     "WHERE invoice_id = $1",
                     {invoice_id});
    });
}

void TeamStore::mark_paid(Id invoice_id, const std::string& day) {
    db::check_day(day);
    std::lock_guard lock(mutex_);
    connection_.transaction([&](Connection& writing) {
        db::refuse_paying(locked_invoice(writing, invoice_id), day);
        writing.exec("UPDATE invoices SET state = $1, paid_at = $2 WHERE id = $3",
                     {db::invoice_state_text(db::InvoiceState::Paid), day, invoice_id});
    });
}

std::vector<db::Invoice> TeamStore::list_invoices(const db::InvoiceFilter& filter) {
    std::optional<std::string> state;
    if (filter.state) {
        state = db::invoice_state_text(*filter.state);
    }
    std::lock_guard lock(mutex_);
    // A filter left out is NULL, which passes every invoice.
    return read_invoices(
        connection_.exec(std::string(INVOICES_WITH_CUSTOMER) +
                             " WHERE ($1::text IS NULL OR i.state = $1) AND ($2::bigint IS NULL OR "
                             "i.customer_id = $2) AND ($3::integer IS NULL OR i.year = $3)"
                             " ORDER BY i.year DESC, i.sequence DESC",
                         {state, filter.customer_id, filter.year}));
}

std::optional<db::Invoice> TeamStore::get_invoice(Id invoice_id) {
    std::lock_guard lock(mutex_);
    return connection_.transaction([&](Connection& reading) -> std::optional<db::Invoice> {
        reading.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        std::optional<db::Invoice> invoice = invoice_in(reading, invoice_id);
        if (invoice) {
            invoice->sessions = sessions_of_invoice(reading, invoice_id);
        }
        return invoice;
    });
}

} // namespace team
