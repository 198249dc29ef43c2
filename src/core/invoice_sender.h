// Who issues the invoices: the "Rechnungssteller" of the settings page, stored in settings.json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace billing {

// Where the customer's address stands on the first page, to show in a window envelope.
enum class AddressWindow { left, right };

struct Sender {
    std::string firm;
    std::string name;
    std::string street;
    std::string postal_code;
    std::string town;
    // The two letters of ISO 3166-1, "CH".
    std::string country{"CH"};
    std::string email;
    std::string phone;
    // "CHE-123.456.789 MWST"
    std::string vat_number;
    // An IBAN or a QR-IBAN as typed; empty: no QR-bill.
    std::string iban;
    // A picture file shown at the top of the first page; empty: none.
    std::string logo_file;
    // Printed below the totals.
    std::string closing_text;
    AddressWindow address_window = AddressWindow::right;

    bool operator==(const Sender&) const = default;
};

// One object in settings.json; a member absent or of another type gives the default.
inline constexpr std::string_view SENDER = "invoice_sender";

Sender load_sender(settings::Store& store);
// The sender as that object, and back.
nlohmann::ordered_json sender_object(const Sender& sender);
Sender sender_of(const nlohmann::ordered_json& object);
// Replaces the stored sender. Refuses with std::invalid_argument, storing nothing, an IBAN that
// is none; the message names what is wrong.
void save_sender(settings::Store& store, const Sender& sender);

} // namespace billing
