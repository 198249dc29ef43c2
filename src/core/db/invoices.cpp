#include "core/db/invoices.h"

#include "core/calendar.h"
#include "core/constants.h"
#include "core/db/database.h"
#include "core/db/hour_blocks.h"
#include "core/db/session_rows.h"
#include "core/invoice_amounts.h"
#include "core/invoice_snapshot.h"
#include "core/reports/block_billing.h"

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

// The table allows only the known texts.
InvoiceState state_of(std::string_view text) {
    return std::find_if(std::begin(STATES), std::end(STATES),
                        [text](const auto& known) { return text == known.second; })
        ->first;
}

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
    Invoice invoice;
    invoice.id = row.getColumn("id").getInt64();
    invoice.number = text(row, "number");
    invoice.year = row.getColumn("year").getInt();
    invoice.sequence = row.getColumn("sequence").getInt64();
    invoice.customer_id = row.getColumn("customer_id").getInt64();
    invoice.customer = text(row, "customer");
    invoice.created = text(row, "created");
    invoice.due = text(row, "due");
    invoice.range_from = text(row, "range_from");
    invoice.range_to = text(row, "range_to");
    invoice.net_cents = row.getColumn("net_cents").getInt64();
    if (const std::optional<Id> rate = optional_id(row, "vat_rate")) {
        invoice.vat_rate = static_cast<int>(*rate);
    }
    invoice.vat_cents = row.getColumn("vat_cents").getInt64();
    invoice.rounding_cents = row.getColumn("rounding_cents").getInt64();
    invoice.total_cents = row.getColumn("total_cents").getInt64();
    invoice.currency = text(row, "currency");
    invoice.state = state_of(text(row, "state"));
    invoice.paid_at = optional_text(row, "paid_at");
    invoice.cancelled_at = optional_text(row, "cancelled_at");
    invoice.snapshot = text(row, "snapshot");
    return invoice;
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
    std::optional<Invoice> invoice = invoice_in(database, invoice_id);
    if (!invoice) {
        throw InvoiceRefused("Diese Rechnung gibt es nicht.");
    }
    return std::move(*invoice);
}

// "Die Sitzung vom 03.03.2026 09:00", as the list shows it.
std::string session_named(const Session& session) {
    const reports::Row row = reports::row_of(session);
    std::string named = "Die Sitzung vom " + reports::date_text(row);
    if (const std::string start = reports::start_text(row); !start.empty()) {
        named += " " + start;
    }
    return named;
}

void refuse_unbillable(const Session& session, Id customer) {
    if (session.invoiced_at) {
        throw InvoiceRefused(session_named(session) + " ist schon verrechnet.");
    }
    if (!session.customer_id) {
        throw InvoiceRefused(session_named(session) +
                             " hat noch keinen Kunden. Ordne sie zuerst einem Kunden zu.");
    }
    if (*session.customer_id != customer) {
        throw InvoiceRefused(session_named(session) + " gehört zu einem anderen Kunden.");
    }
    if (!session.ended) {
        throw InvoiceRefused(session_named(session) +
                             " läuft noch. Beende sie, bevor du sie verrechnest.");
    }
}

// The sessions to bill, each once, in the order given.
std::vector<Session> billable_sessions(SQLite::Database& database, Id customer,
                                       const std::vector<Id>& sids) {
    std::vector<Session> sessions;
    std::vector<Id> seen;
    for (const Id sid : sids) {
        if (std::find(seen.begin(), seen.end(), sid) != seen.end()) {
            continue;
        }
        seen.push_back(sid);
        std::optional<Session> session = session_in(database, sid);
        if (!session) {
            throw InvoiceRefused("Eine der gewählten Sitzungen gibt es nicht mehr.");
        }
        refuse_unbillable(*session, customer);
        sessions.push_back(std::move(*session));
    }
    if (sessions.empty()) {
        throw InvoiceRefused("Keine Sitzung gewählt: Eine Rechnung braucht mindestens eine "
                             "beendete Sitzung.");
    }
    return sessions;
}

billing::InvoiceRecipient recipient_of(SQLite::Database& database, Id customer) {
    SQLite::Statement query(database, "SELECT name, company, street, postal_code, town, country "
                                      "FROM customers WHERE id = ?");
    query.bind(1, customer);
    if (!query.executeStep()) {
        throw InvoiceRefused("Diesen Kunden gibt es nicht mehr.");
    }
    Customer addressed;
    addressed.name = text(query, 0);
    addressed.company = text(query, 1);
    addressed.street = text(query, 2);
    addressed.postal_code = text(query, 3);
    addressed.town = text(query, 4);
    addressed.country = text(query, 5);
    return billing::recipient_of(addressed);
}

billing::InvoiceLine line_of(const reports::BlockLine& part) {
    const reports::Call& call = *part.call;
    const std::string end = reports::end_text(*call.last);
    std::string time = reports::start_text(*call.rows.front());
    if (!end.empty()) {
        time += "–" + end;
    }
    return {reports::date_text(*call.rows.front()),
            time,
            call.minutes,
            part.minutes,
            reports::notes_text(call),
            reports::connections_text(call, constants::type_label),
            part.amount,
            part.from_block,
            reports::technicians_text(call)};
}

// What an invoice bills of the customer's sessions `sids`, call by call, oldest first: from
// the customer's prepaid blocks first (earlier calls, invoiced or not, took from them before),
// the rest at the rate.
struct Billed {
    std::vector<Session> sessions;
    std::optional<billing::Cents> rate;
    std::vector<billing::InvoiceLine> lines;
    billing::Cents net = 0;
};

Billed billed_of(SQLite::Database& database, Id customer, const std::vector<Id>& sids,
                 const billing::Settings& billing) {
    Billed billed;
    billed.sessions = billable_sessions(database, customer, sids);
    std::stable_sort(billed.sessions.begin(), billed.sessions.end(),
                     [](const Session& a, const Session& b) { return a.started < b.started; });
    const reports::Report invoiced(billed.sessions, billing);
    BlockHistory history = block_history_in(database, customer);
    std::vector<Session> others;
    for (Session& session : history.sessions) {
        if (std::find(sids.begin(), sids.end(), session.id) == sids.end()) {
            others.push_back(std::move(session));
        }
    }
    const reports::Report earlier(std::move(others), billing);
    const reports::BlockInvoice drawn =
        reports::bill_with_blocks(history.blocks, invoiced, earlier);
    if (drawn.lacks_rate) {
        throw InvoiceRefused("Ohne Stundensatz gibt es keine Rechnung. Es fehlt ein Stundensatz "
                             "für: " +
                             recipient_of(database, customer).name +
                             ". Trage in den Einstellungen unter „Abrechnung“ einen Stundensatz "
                             "ein oder beim Kunden einen eigenen.");
    }
    for (const reports::BlockLine& part : drawn.lines) {
        billed.lines.push_back(line_of(part));
    }
    billed.rate = invoiced.calls().front().billed.rate;
    billed.net = drawn.net;
    return billed;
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
        throw InvoiceRefused("Die Rechnungsnummer „" + number +
                             "“ gibt es schon. Ändere das Nummernmuster in den Einstellungen.");
    }
}

void check_day(const std::string& day) {
    if (!calendar::is_day(day)) {
        throw InvoiceRefused("„" + day + "“ ist kein Datum (JJJJ-MM-TT).");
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
    if (const std::optional<std::string> problem =
            billing::number_pattern_problem(invoicing.number_pattern)) {
        throw InvoiceRefused(*problem);
    }
    const std::string day = created.empty() ? now_text().substr(0, 10) : created;
    for (const std::string& checked : {from, to, day}) {
        check_day(checked);
    }
    if (from > to) {
        throw InvoiceRefused("Der Zeitraum der Rechnung endet vor seinem Beginn.");
    }
    const std::optional<std::string> due = calendar::add_days(day, invoicing.payment_days);
    if (!due) {
        throw InvoiceRefused("Das Fälligkeitsdatum liegt ausserhalb des Kalenders.");
    }
    return with_writing_database([&](SQLite::Database& database) {
        billing::InvoiceSnapshot snapshot;
        snapshot.sender = sender;
        snapshot.recipient = recipient_of(database, customer);
        Billed billed = billed_of(database, customer, sids, billing);
        const billing::InvoiceAmounts amounts =
            billing::invoice_amounts(billed.net, invoicing.vat_rate, invoicing.swiss_rounding);
        const std::vector<Session>& sessions = billed.sessions;
        snapshot.hourly_rate = billed.rate;
        snapshot.lines = std::move(billed.lines);
        snapshot.payment_days = invoicing.payment_days;

        const int year = std::stoi(day.substr(0, 4));
        const std::int64_t sequence =
            next_sequence(database, year, billing::counts_per_year(invoicing.number_pattern));
        const std::string number =
            billing::invoice_number(invoicing.number_pattern, year, sequence);
        refuse_taken_number(database, number);

        SQLite::Statement insert(
            database, "INSERT INTO invoices (number, year, sequence, customer_id, created, due, "
                      "range_from, range_to, net_cents, vat_rate, vat_cents, rounding_cents, "
                      "total_cents, currency, state, snapshot) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, number);
        insert.bind(2, year);
        insert.bind(3, sequence);
        insert.bind(4, customer);
        insert.bind(5, day);
        insert.bind(6, *due);
        insert.bind(7, from);
        insert.bind(8, to);
        insert.bind(9, amounts.net);
        bind_optional(insert, 10, invoicing.vat_rate);
        insert.bind(11, amounts.vat);
        insert.bind(12, amounts.rounding);
        insert.bind(13, amounts.total);
        insert.bind(14, billing.currency);
        insert.bind(15, invoice_state_text(InvoiceState::Open));
        insert.bind(16, billing::snapshot_text(snapshot));
        insert.exec();
        const Id invoice_id = database.getLastInsertRowid();

        SQLite::Statement mark(database,
                               "UPDATE sessions SET invoiced_at = ?, invoice_id = ? WHERE id = ?");
        const std::string now = now_text();
        for (const Session& session : sessions) {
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
        return billing::invoice_amounts(billed_of(database, customer, sids, billing).net,
                                        invoicing.vat_rate, invoicing.swiss_rounding);
    });
}

std::string next_invoice_number(const billing::InvoiceSettings& invoicing, const std::string& day) {
    if (const std::optional<std::string> problem =
            billing::number_pattern_problem(invoicing.number_pattern)) {
        throw InvoiceRefused(*problem);
    }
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
        const Invoice invoice = existing_invoice(database, invoice_id);
        if (invoice.state == InvoiceState::Cancelled) {
            throw InvoiceRefused("Die Rechnung " + invoice.number + " ist schon storniert.");
        }
        if (invoice.state == InvoiceState::Paid) {
            throw InvoiceRefused("Die Rechnung " + invoice.number +
                                 " ist bezahlt und kann nicht storniert werden.");
        }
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
        const Invoice invoice = existing_invoice(database, invoice_id);
        if (invoice.state == InvoiceState::Cancelled) {
            throw InvoiceRefused("Die Rechnung " + invoice.number +
                                 " ist storniert und kann nicht bezahlt werden.");
        }
        if (invoice.state == InvoiceState::Paid) {
            throw InvoiceRefused("Die Rechnung " + invoice.number + " ist schon bezahlt.");
        }
        if (day < invoice.created) {
            throw InvoiceRefused("Das Zahlungsdatum liegt vor dem Rechnungsdatum.");
        }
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
