#include "core/invoice_sender.h"

#include "core/payment/iban.h"
#include "core/settings.h"

#include <stdexcept>
#include <utility>

namespace billing {

namespace {

// The text members in the order they are written.
constexpr std::pair<const char*, std::string Sender::*> TEXTS[] = {
    {"firm", &Sender::firm},
    {"name", &Sender::name},
    {"street", &Sender::street},
    {"postal_code", &Sender::postal_code},
    {"town", &Sender::town},
    {"country", &Sender::country},
    {"email", &Sender::email},
    {"phone", &Sender::phone},
    {"vat_number", &Sender::vat_number},
    {"iban", &Sender::iban},
    {"logo_file", &Sender::logo_file},
    {"closing_text", &Sender::closing_text},
};
constexpr const char* ADDRESS_WINDOW = "address_window";

} // namespace

nlohmann::ordered_json sender_object(const Sender& sender) {
    settings::Value object = settings::Value::object();
    for (const auto& [key, member] : TEXTS) {
        object[key] = sender.*member;
    }
    object[ADDRESS_WINDOW] = sender.address_window == AddressWindow::left ? "left" : "right";
    return object;
}

Sender sender_of(const nlohmann::ordered_json& object) {
    Sender sender;
    if (!object.is_object()) {
        return sender;
    }
    for (const auto& [key, member] : TEXTS) {
        if (const auto found = object.find(key); found != object.end() && found->is_string()) {
            sender.*member = found->get<std::string>();
        }
    }
    if (const auto found = object.find(ADDRESS_WINDOW); found != object.end() && *found == "left") {
        sender.address_window = AddressWindow::left;
    }
    return sender;
}

Sender load_sender(settings::Store& store) {
    return sender_of(store.get(SENDER).value_or(settings::Value()));
}

void save_sender(settings::Store& store, const Sender& sender) {
    if (!sender.iban.empty()) {
        if (const std::string problem = payment::iban_problem(sender.iban); !problem.empty()) {
            throw std::invalid_argument(problem);
        }
    }
    store.set(SENDER, sender_object(sender));
}

} // namespace billing
