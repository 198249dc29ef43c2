#include "core/db/invoice_billing.h"

#include "core/calendar.h"
#include "core/constants.h"
#include "core/db/database.h"
#include "core/invoice_amounts.h"
#include "core/invoice_snapshot.h"
#include "core/reports/block_billing.h"

#include <algorithm>
#include <utility>

namespace db {

namespace {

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
std::vector<Session> billable_sessions(Id customer, const std::vector<Id>& sids,
                                       const SessionLookup& session_of) {
    std::vector<Session> sessions;
    std::vector<Id> seen;
    for (const Id sid : sids) {
        if (std::find(seen.begin(), seen.end(), sid) != seen.end()) {
            continue;
        }
        seen.push_back(sid);
        std::optional<Session> session = session_of(sid);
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

} // namespace

std::string session_named(const Session& session) {
    const reports::Row row = reports::row_of(session);
    std::string named = "Die Sitzung vom " + reports::date_text(row);
    if (const std::string start = reports::start_text(row); !start.empty()) {
        named += " " + start;
    }
    return named;
}

Billed billed_of(Id customer, const std::vector<Id>& sids, const SessionLookup& session_of,
                 BlockHistory history, const std::function<std::string()>& customer_name,
                 const billing::Settings& billing) {
    Billed billed;
    billed.sessions = billable_sessions(customer, sids, session_of);
    std::stable_sort(billed.sessions.begin(), billed.sessions.end(),
                     [](const Session& a, const Session& b) { return a.started < b.started; });
    const reports::Report invoiced(billed.sessions, billing);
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
                             customer_name() +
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

void refuse_unusable_pattern(const billing::InvoiceSettings& invoicing) {
    if (const std::optional<std::string> problem =
            billing::number_pattern_problem(invoicing.number_pattern)) {
        throw InvoiceRefused(*problem);
    }
}

void check_day(const std::string& day) {
    if (!calendar::is_day(day)) {
        throw InvoiceRefused("„" + day + "“ ist kein Datum (JJJJ-MM-TT).");
    }
}

InvoiceDays invoice_days(const std::string& from, const std::string& to, const std::string& created,
                         const billing::InvoiceSettings& invoicing) {
    refuse_unusable_pattern(invoicing);
    InvoiceDays days;
    days.created = created.empty() ? now_text().substr(0, 10) : created;
    for (const std::string& checked : {from, to, days.created}) {
        check_day(checked);
    }
    if (from > to) {
        throw InvoiceRefused("Der Zeitraum der Rechnung endet vor seinem Beginn.");
    }
    const std::optional<std::string> due = calendar::add_days(days.created, invoicing.payment_days);
    if (!due) {
        throw InvoiceRefused("Das Fälligkeitsdatum liegt ausserhalb des Kalenders.");
    }
    days.due = *due;
    days.year = std::stoi(days.created.substr(0, 4));
    return days;
}

Invoice invoice_record(Id customer, const std::string& from, const std::string& to,
                       const InvoiceDays& days, std::int64_t sequence, Billed billed,
                       const billing::InvoiceRecipient& recipient, const billing::Sender& sender,
                       const billing::Settings& billing,
                       const billing::InvoiceSettings& invoicing) {
    const billing::InvoiceAmounts amounts =
        billing::invoice_amounts(billed.net, invoicing.vat_rate, invoicing.swiss_rounding);
    billing::InvoiceSnapshot snapshot;
    snapshot.sender = sender;
    snapshot.recipient = recipient;
    snapshot.hourly_rate = billed.rate;
    snapshot.lines = std::move(billed.lines);
    snapshot.payment_days = invoicing.payment_days;

    Invoice invoice;
    invoice.number = billing::invoice_number(invoicing.number_pattern, days.year, sequence);
    invoice.year = days.year;
    invoice.sequence = sequence;
    invoice.customer_id = customer;
    invoice.created = days.created;
    invoice.due = days.due;
    invoice.range_from = from;
    invoice.range_to = to;
    invoice.net_cents = amounts.net;
    invoice.vat_rate = invoicing.vat_rate;
    invoice.vat_cents = amounts.vat;
    invoice.rounding_cents = amounts.rounding;
    invoice.total_cents = amounts.total;
    invoice.currency = billing.currency;
    invoice.state = InvoiceState::Open;
    invoice.snapshot = billing::snapshot_text(snapshot);
    invoice.sessions = std::move(billed.sessions);
    return invoice;
}

InvoiceRefused number_taken(const std::string& number) {
    return InvoiceRefused("Die Rechnungsnummer „" + number +
                          "“ gibt es schon. Ändere das Nummernmuster in den Einstellungen.");
}

Invoice existing_invoice(std::optional<Invoice> found) {
    if (!found) {
        throw InvoiceRefused("Diese Rechnung gibt es nicht.");
    }
    return std::move(*found);
}

billing::InvoiceRecipient recipient_from(const std::optional<Customer>& addressed) {
    if (!addressed) {
        throw InvoiceRefused("Diesen Kunden gibt es nicht mehr.");
    }
    return billing::recipient_of(*addressed);
}

void refuse_cancelling(const Invoice& invoice) {
    if (invoice.state == InvoiceState::Cancelled) {
        throw InvoiceRefused("Die Rechnung " + invoice.number + " ist schon storniert.");
    }
    if (invoice.state == InvoiceState::Paid) {
        throw InvoiceRefused("Die Rechnung " + invoice.number +
                             " ist bezahlt und kann nicht storniert werden.");
    }
}

void refuse_paying(const Invoice& invoice, const std::string& day) {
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
}

} // namespace db
