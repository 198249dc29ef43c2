#include "core/payment/qr_bill.h"

#include "core/payment/code_text.h"
#include "core/payment/iban.h"
#include "core/payment/qr_text.h"
#include "core/payment/reference.h"
#include "core/text.h"

#include <utility>
#include <vector>

namespace payment {
namespace {

constexpr billing::Cents LARGEST_AMOUNT = 999'999'999'99;
constexpr std::size_t LONGEST_MESSAGES = 140;
constexpr std::size_t ADDRESS_LINES = 7;
constexpr std::size_t LONGEST_NAME = 70;
constexpr std::size_t LONGEST_STREET = 70;
constexpr std::size_t LONGEST_BUILDING_NUMBER = 16;
constexpr std::size_t LONGEST_POSTAL_CODE = 16;
constexpr std::size_t LONGEST_TOWN = 35;

// The longest payload these limits allow (header, IBAN, two addresses, amount, currency,
// reference, messages, trailer, 32 lines) stays within the QR code's limit, so that no bill
// that passes the field checks is refused for its length.
constexpr std::size_t LONGEST_ADDRESS = 1 + LONGEST_NAME + LONGEST_STREET +
                                        LONGEST_BUILDING_NUMBER + LONGEST_POSTAL_CODE +
                                        LONGEST_TOWN + 2;
static_assert(3 + 4 + 1 + 21 + LONGEST_ADDRESS + 12 + 3 + LONGEST_ADDRESS + 4 + 27 +
                  LONGEST_MESSAGES + 3 + 31 * LINE_END.size() <=
              LARGEST_PAYLOAD);

// The lines of the payload and the first problem met while adding them.
class Lines {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }

    // A typed field without the blanks at its ends; `field` names it in a message.
    void add_text(std::string_view typed, std::size_t longest, const std::string& field,
                  bool required) {
        const std::string value(text::trimmed(typed));
        if (required && value.empty()) {
            refuse(field + " fehlt.");
        }
        refuse(qr_text_problem(value, longest, field));
        add(value);
    }

    void add_empty(std::size_t count) { lines_.insert(lines_.end(), count, std::string()); }

    // Keeps the problem unless an earlier one is kept already; an empty one is none.
    void refuse(std::string problem) {
        if (problem_.empty()) {
            problem_ = std::move(problem);
        }
    }

    QrPayload payload() const {
        if (!problem_.empty()) {
            return {std::nullopt, problem_};
        }
        std::string text = lines_.front();
        for (std::size_t i = 1; i < lines_.size(); ++i) {
            text += LINE_END;
            text += lines_[i];
        }
        return {std::move(text), {}};
    }

private:
    std::vector<std::string> lines_;
    std::string problem_;
};

void add_address(Lines& lines, const Address& address, const std::string& whose) {
    lines.add("S");
    lines.add_text(address.name, LONGEST_NAME, "Der Name " + whose, true);
    lines.add_text(address.street, LONGEST_STREET, "Die Strasse " + whose, false);
    lines.add_text(address.building_number, LONGEST_BUILDING_NUMBER, "Die Hausnummer " + whose,
                   false);
    lines.add_text(address.postal_code, LONGEST_POSTAL_CODE, "Die Postleitzahl " + whose, true);
    lines.add_text(address.town, LONGEST_TOWN, "Der Ort " + whose, true);
    const std::string country = compact(address.country);
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (country.size() != 2 || !letter(country[0]) || !letter(country[1])) {
        lines.refuse("Das Land " + whose + " ist kein Ländercode aus zwei Buchstaben wie „CH“: „" +
                     std::string(text::trimmed(address.country)) + "“.");
    }
    lines.add(country);
}

// Why the account cannot be a QR-bill's: not a valid IBAN, or one from elsewhere.
std::string account_problem(std::string_view account) {
    if (std::string problem = iban_problem(account); !problem.empty()) {
        return problem;
    }
    const std::string iban = normalised_iban(account);
    if (!iban.starts_with("CH") && !iban.starts_with("LI")) {
        return "Eine QR-Rechnung braucht ein Konto in der Schweiz oder in Liechtenstein "
               "(IBAN mit CH oder LI), nicht „" +
               formatted_iban(iban) + "“.";
    }
    return {};
}

// Why the reference does not fit its type and the account; empty when it does.
std::string reference_problem(const QrBill& bill) {
    const bool qr_iban = is_qr_iban(bill.account);
    const std::string account = formatted_iban(normalised_iban(bill.account));
    switch (bill.reference_type) {
    case ReferenceType::qrr:
        if (!qr_iban) {
            return "Eine QR-Referenz verlangt eine QR-IBAN; „" + account + "“ ist keine.";
        }
        return qr_reference_problem(bill.reference);
    case ReferenceType::scor:
        if (qr_iban) {
            return "Zur QR-IBAN „" + account + "“ gehört eine QR-Referenz.";
        }
        return creditor_reference_problem(bill.reference);
    case ReferenceType::non:
        if (qr_iban) {
            return "Zur QR-IBAN „" + account + "“ gehört eine QR-Referenz.";
        }
        if (!compact(bill.reference).empty()) {
            return "Ohne Referenz (NON) bleibt die Referenz leer, hier steht „" +
                   std::string(text::trimmed(bill.reference)) + "“.";
        }
        return {};
    }
    return {};
}

std::string reference_type_code(ReferenceType type) {
    switch (type) {
    case ReferenceType::qrr:
        return "QRR";
    case ReferenceType::scor:
        return "SCOR";
    case ReferenceType::non:
        return "NON";
    }
    return {};
}

} // namespace

QrPayload qr_payload(const QrBill& bill) {
    Lines lines;
    lines.add("SPC");
    lines.add("0200");
    lines.add("1");

    const std::string account_refusal = account_problem(bill.account);
    lines.refuse(account_refusal);
    lines.add(normalised_iban(bill.account));
    add_address(lines, bill.creditor, "des Zahlungsempfängers");
    // The ultimate creditor is kept for later use and stays empty.
    lines.add_empty(ADDRESS_LINES);

    if (bill.amount && (*bill.amount < 1 || *bill.amount > LARGEST_AMOUNT)) {
        lines.refuse("Der Betrag muss zwischen 0.01 und 999'999'999.99 liegen, nicht " +
                     billing::format_amount(*bill.amount) + ".");
    }
    lines.add(bill.amount ? billing::format_cents(*bill.amount) : std::string());
    lines.add(bill.currency == Currency::chf ? "CHF" : "EUR");

    if (bill.debtor) {
        add_address(lines, *bill.debtor, "des Zahlungspflichtigen");
    } else {
        lines.add_empty(ADDRESS_LINES);
    }

    if (account_refusal.empty()) {
        lines.refuse(reference_problem(bill));
    }
    lines.add(reference_type_code(bill.reference_type));
    lines.add(compact(bill.reference));

    lines.add_text(bill.message, LONGEST_MESSAGES, "Die Mitteilung", false);
    lines.add("EPD");
    const std::string_view billing_information = text::trimmed(bill.billing_information);
    if (!billing_information.empty()) {
        lines.add_text(billing_information, LONGEST_MESSAGES, "Die Rechnungsinformation", false);
    }
    const std::size_t together =
        character_count(text::trimmed(bill.message)) + character_count(billing_information);
    if (together > LONGEST_MESSAGES) {
        lines.refuse("Mitteilung und Rechnungsinformation sind zusammen zu lang: höchstens " +
                     std::to_string(LONGEST_MESSAGES) + " Zeichen, hier " +
                     std::to_string(together) + ".");
    }
    return lines.payload();
}

} // namespace payment
