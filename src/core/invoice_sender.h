// Who issues the invoices: the "Rechnungssteller" of the settings page, stored in settings.json.
#pragma once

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

} // namespace billing
