#include "core/invoice_snapshot.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace billing {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::pair<const char*, std::string InvoiceRecipient::*> RECIPIENT_TEXTS[] = {
    {"name", &InvoiceRecipient::name},     {"company", &InvoiceRecipient::company},
    {"street", &InvoiceRecipient::street}, {"postal_code", &InvoiceRecipient::postal_code},
    {"town", &InvoiceRecipient::town},     {"country", &InvoiceRecipient::country},
};
constexpr std::pair<const char*, std::string InvoiceLine::*> LINE_TEXTS[] = {
    {"date", &InvoiceLine::date},
    {"time", &InvoiceLine::time},
    {"note", &InvoiceLine::note},
    {"connection", &InvoiceLine::connection},
};
constexpr std::pair<const char*, std::int64_t InvoiceLine::*> LINE_NUMBERS[] = {
    {"minutes", &InvoiceLine::minutes},
    {"billable_minutes", &InvoiceLine::billable_minutes},
    {"amount_cents", &InvoiceLine::amount},
};

template <class Record, std::size_t N>
Json texts_of(const Record& record,
              const std::pair<const char*, std::string Record::*> (&keys)[N]) {
    Json object = Json::object();
    for (const auto& [key, member] : keys) {
        object[key] = record.*member;
    }
    return object;
}

[[noreturn]] void unreadable() {
    throw std::runtime_error("Die gespeicherten Angaben dieser Rechnung sind unlesbar; das PDF "
                             "kann nicht erstellt werden.");
}

const Json& member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        unreadable();
    }
    return *found;
}

template <class Record, std::size_t N>
void read_texts(const Json& object, Record& record,
                const std::pair<const char*, std::string Record::*> (&keys)[N]) {
    for (const auto& [key, field] : keys) {
        const Json& value = member(object, key);
        if (!value.is_string()) {
            unreadable();
        }
        record.*field = value.get<std::string>();
    }
}

std::int64_t integer(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_number_integer()) {
        unreadable();
    }
    return value.get<std::int64_t>();
}

} // namespace

InvoiceRecipient recipient_of(const db::Customer& customer) {
    return {customer.name,        customer.company, customer.street,
            customer.postal_code, customer.town,    customer.country};
}

std::string snapshot_text(const InvoiceSnapshot& snapshot) {
    Json lines = Json::array();
    for (const InvoiceLine& line : snapshot.lines) {
        Json entry = texts_of(line, LINE_TEXTS);
        for (const auto& [key, member] : LINE_NUMBERS) {
            entry[key] = line.*member;
        }
        if (line.from_block) {
            entry["from_block"] = true;
        }
        if (!line.technician.empty()) {
            entry["technician"] = line.technician;
        }
        lines.push_back(std::move(entry));
    }
    Json text = Json::object();
    text["sender"] = sender_object(snapshot.sender);
    text["recipient"] = texts_of(snapshot.recipient, RECIPIENT_TEXTS);
    text["hourly_rate_cents"] = snapshot.hourly_rate ? Json(*snapshot.hourly_rate) : Json();
    text["payment_days"] = snapshot.payment_days;
    text["lines"] = std::move(lines);
    return text.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

InvoiceSnapshot read_snapshot(std::string_view text) {
    const Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        unreadable();
    }
    InvoiceSnapshot snapshot;
    const Json& sender = member(parsed, "sender");
    const Json& recipient = member(parsed, "recipient");
    const Json& lines = member(parsed, "lines");
    if (!sender.is_object() || !recipient.is_object() || !lines.is_array()) {
        unreadable();
    }
    snapshot.sender = sender_of(sender);
    read_texts(recipient, snapshot.recipient, RECIPIENT_TEXTS);
    if (const Json& rate = member(parsed, "hourly_rate_cents"); !rate.is_null()) {
        snapshot.hourly_rate = integer(parsed, "hourly_rate_cents");
    }
    snapshot.payment_days = static_cast<int>(integer(parsed, "payment_days"));
    for (const Json& entry : lines) {
        if (!entry.is_object()) {
            unreadable();
        }
        InvoiceLine line;
        read_texts(entry, line, LINE_TEXTS);
        for (const auto& [key, field] : LINE_NUMBERS) {
            line.*field = integer(entry, key);
        }
        // Kept only where true, so that lines written before blocks existed read as before.
        if (const auto block = entry.find("from_block"); block != entry.end()) {
            if (!block->is_boolean()) {
                unreadable();
            }
            line.from_block = block->get<bool>();
        }
        // Kept only for a team's lines, so that local invoices read and are written as before.
        if (const auto technician = entry.find("technician"); technician != entry.end()) {
            if (!technician->is_string()) {
                unreadable();
            }
            line.technician = technician->get<std::string>();
        }
        snapshot.lines.push_back(std::move(line));
    }
    return snapshot;
}

} // namespace billing
