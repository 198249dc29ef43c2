#include "core/db/invoices.h"

#include "core/db/billing_rows.h"
#include "core/db/database.h"
#include "core/db/hour_blocks.h"
#include "core/db/invoice_billing.h"
#include "core/db/session_rows.h"
#include "core/db/statement_row.h"
#include "core/invoice_amounts.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace db {

namespace {

constexpr std::pair<InvoiceState, const char*> STATES[] = {
    {InvoiceState::Open, "offen"},
    {InvoiceState::Paid, "bezahlt"},
    {InvoiceState::Cancelled, "storniert"},
};

#define INVOICES_WITH_CUSTOMER                                                                     \
    "SELECT i.*, cu.name AS customer FROM invoices AS i JOIN customers AS cu ON cu.id = "          \
    "i.customer_id"
constexpr const char* GET_INVOICE = INVOICES_WITH_CUSTOMER " WHERE i.id = ?";
// A filter left out is bound to nothing, which passes every invoice.
constexpr const char* LIST_INVOICES =
    INVOICES_WITH_CUSTOMER " WHERE (:state IS NULL OR i.state = :state)"
                           " AND (:customer IS NULL OR i.customer_id = :customer)"
                           " AND (:year IS NULL OR i.year = :year)"
                           " ORDER BY i.year DESC, i.sequence DESC";
#undef INVOICES_WITH_CUSTOMER

Invoice read_invoice(const SQLite::Statement& row) {
    return invoice_from(StatementRow{row, ColumnPlaces(row)});
}

std::optional<Invoice> invoice_in(SQLite::Database& database, Id invoice_id) {
    SQLite::Statement query(database, GET_INVOICE);
    query.bind(1, invoice_id);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return read_invoice(query);
}

Invoice existing_invoice(SQLite::Database& database, Id invoice_id) {
    return existing_invoice(invoice_in(database, invoice_id));
}

std::optional<Customer> addressed_in(SQLite::Database& database, Id customer) {
    SQLite::Statement query(database, "SELECT name, company, street, postal_code, town, country "
                                      "FROM customers WHERE id = ?");
    query.bind(1, customer);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    Customer addressed;
    addressed.name = text(query, 0);
    addressed.company = text(query, 1);
    addressed.street = text(query, 2);
    addressed.postal_code = text(query, 3);
    addressed.town = text(query, 4);
    addressed.country = text(query, 5);
    return addressed;
}

Billed billed_in(SQLite::Database& database, Id customer, const std::vector<Id>& sids,
                 const billing::Settings& billing) {
    return billed_of(
        customer, sids, [&database](Id sid) { return session_in(database, sid); },
        block_history_in(database, customer),
        [&] { return recipient_from(addressed_in(database, customer)).name; }, billing);
}

// The next place in the count: the year's when the numbers show the year, else of all years.
// Invoices are never deleted, so the count has no gap and never repeats.
std::int64_t next_sequence(SQLite::Database& database, int year, bool per_year) {
    SQLite::Statement query(database, per_year ? "SELECT IFNULL(MAX(sequence), 0) FROM invoices "
                                                 "WHERE year = ?"
                                               : "SELECT IFNULL(MAX(sequence), 0) FROM invoices");
    if (per_year) {
        query.bind(1, year);
    }
    query.executeStep();
    return query.getColumn(0).getInt64() + 1;
}

void refuse_taken_number(SQLite::Database& database, const std::string& number) {
    SQLite::Statement query(database, "SELECT 1 FROM invoices WHERE number = ?");
    query.bind(1, number);
    if (query.executeStep()) {
        throw number_taken(number);
    }
}

template <class Value>
void bind_optional(SQLite::Statement& statement, int index, const std::optional<Value>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

} // namespace

Invoice create_invoice(Id customer, const std::string& from, const std::string& to,
                       const std::vector<Id>& sids, const billing::Settings& billing,
                       const billing::InvoiceSettings& invoicing, const std::string& created,
                       const billing::Sender& sender) {
    const InvoiceDays days = invoice_days(from, to, created, invoicing);
    return with_writing_database([&](SQLite::Database& database) {
        const billing::InvoiceRecipient recipient =
            recipient_from(addressed_in(database, customer));
        Billed billed = billed_in(database, customer, sids, billing);
        const std::int64_t sequence =
            next_sequence(database, days.year, billing::counts_per_year(invoicing.number_pattern));
        const Invoice made = invoice_record(customer, from, to, days, sequence, std::move(billed),
                                            recipient, sender, billing, invoicing);
        refuse_taken_number(database, made.number);

        SQLite::Statement insert(
            database, "INSERT INTO invoices (number, year, sequence, customer_id, created, due, "
                      "range_from, range_to, net_cents, vat_rate, vat_cents, rounding_cents, "
                      "total_cents, currency, state, snapshot) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, made.number);
        insert.bind(2, made.year);
        insert.bind(3, made.sequence);
        insert.bind(4, made.customer_id);
        insert.bind(5, made.created);
        insert.bind(6, made.due);
        insert.bind(7, made.range_from);
        insert.bind(8, made.range_to);
        insert.bind(9, made.net_cents);
        bind_optional(insert, 10, made.vat_rate);
        insert.bind(11, made.vat_cents);
        insert.bind(12, made.rounding_cents);
        insert.bind(13, made.total_cents);
        insert.bind(14, made.currency);
        insert.bind(15, invoice_state_text(made.state));
        insert.bind(16, made.snapshot);
        insert.exec();
        const Id invoice_id = database.getLastInsertRowid();

        SQLite::Statement mark(database,
                               "UPDATE sessions SET invoiced_at = ?, invoice_id = ? WHERE id = ?");
        const std::string now = now_text();
        for (const Session& session : made.sessions) {
            mark.bind(1, now);
            mark.bind(2, invoice_id);
            mark.bind(3, session.id);
            mark.exec();
            mark.reset();
        }
        return existing_invoice(database, invoice_id);
    });
}

billing::InvoiceAmounts invoice_amounts_for(Id customer, const std::vector<Id>& sids,
                                            const billing::Settings& billing,
                                            const billing::InvoiceSettings& invoicing) {
    return with_database([&](SQLite::Database& database) {
        return billing::invoice_amounts(billed_in(database, customer, sids, billing).net,
                                        invoicing.vat_rate, invoicing.swiss_rounding);
    });
}

std::string next_invoice_number(const billing::InvoiceSettings& invoicing, const std::string& day) {
    refuse_unusable_pattern(invoicing);
    check_day(day);
    const int year = std::stoi(day.substr(0, 4));
    return with_database([&](SQLite::Database& database) {
        return billing::invoice_number(
            invoicing.number_pattern, year,
            next_sequence(database, year, billing::counts_per_year(invoicing.number_pattern)));
    });
}

void cancel_invoice(Id invoice_id) {
    with_writing_database([&](SQLite::Database& database) {
        refuse_cancelling(existing_invoice(database, invoice_id));
        SQLite::Statement cancel(database, "UPDATE invoices SET state = ?, cancelled_at = ? "
                                           "WHERE id = ?");
        cancel.bind(1, invoice_state_text(InvoiceState::Cancelled));
        cancel.bind(2, now_text());
        cancel.bind(3, invoice_id);
        cancel.exec();
        SQLite::Statement free(database, "UPDATE sessions SET invoiced_at = NULL, invoice_id = "
                                         "NULL WHERE invoice_id = ?");
        free.bind(1, invoice_id);
        free.exec();
    });
}

void mark_paid(Id invoice_id, const std::string& day) {
    check_day(day);
    with_writing_database([&](SQLite::Database& database) {
        refuse_paying(existing_invoice(database, invoice_id), day);
        SQLite::Statement paid(database, "UPDATE invoices SET state = ?, paid_at = ? WHERE id = ?");
        paid.bind(1, invoice_state_text(InvoiceState::Paid));
        paid.bind(2, day);
        paid.bind(3, invoice_id);
        paid.exec();
    });
}

const char* invoice_state_text(InvoiceState state) {
    return std::find_if(std::begin(STATES), std::end(STATES),
                        [state](const auto& known) { return known.first == state; })
        ->second;
}

InvoiceState invoice_state_of(std::string_view text) {
    return std::find_if(std::begin(STATES), std::end(STATES),
                        [text](const auto& known) { return text == known.second; })
        ->first;
}

std::string kept_for_invoices(int count) {
    return (count == 1 ? std::string("Für diesen Kunden gibt es eine Rechnung")
                       : "Für diesen Kunden gibt es " + std::to_string(count) + " Rechnungen") +
           ". Ein Kunde mit Rechnungen wird nicht gelöscht, denn eine Rechnung bleibt immer "
           "erhalten, auch storniert. Es wurde nichts gelöscht.";
}

std::vector<Invoice> list_invoices(const InvoiceFilter& filter) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database, LIST_INVOICES);
        if (filter.state) {
            query.bind(":state", invoice_state_text(*filter.state));
        }
        if (filter.customer_id) {
            query.bind(":customer", *filter.customer_id);
        }
        if (filter.year) {
            query.bind(":year", *filter.year);
        }
        std::vector<Invoice> invoices;
        while (query.executeStep()) {
            invoices.push_back(read_invoice(query));
        }
        return invoices;
    });
}

std::optional<Invoice> get_invoice(Id invoice_id) {
    return with_database([&](SQLite::Database& database) -> std::optional<Invoice> {
        std::optional<Invoice> invoice = invoice_in(database, invoice_id);
        if (invoice) {
            invoice->sessions = sessions_of_invoice(database, invoice_id);
        }
        return invoice;
    });
}

} // namespace db
