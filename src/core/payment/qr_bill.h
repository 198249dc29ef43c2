// The payment data of a Swiss QR-bill as its QR code carries it (Swiss Implementation
// Guidelines for the QR-bill, version 2.3): one field a line, lines ended by CR LF, the last
// line without; addresses of the structured type "S".
#pragma once

#include "core/billing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

inline constexpr std::string_view LINE_END = "\r\n";

// The most characters a QR code of a QR-bill may hold; the field limits keep every payload
// within it.
inline constexpr std::size_t LARGEST_PAYLOAD = 997;

enum class Currency { chf, eur };

// QRR needs a QR-IBAN and a QR-IBAN needs QRR; SCOR is a creditor reference of ISO 11649;
// NON has no reference.
enum class ReferenceType { qrr, scor, non };

// A structured address; the street and building number may stay empty.
struct Address {
    std::string name;            // at most 70 characters
    std::string street;          // 70
    std::string building_number; // 16
    std::string postal_code;     // 16, without a country prefix
    std::string town;            // 35
    std::string country;         // the two letters of ISO 3166-1, "CH"
};

struct QrBill {
    // The creditor's IBAN, Swiss or Liechtenstein, as typed.
    std::string account;
    Address creditor;
    // Nothing: the payer fills the amount in.
    std::optional<billing::Cents> amount;
    Currency currency = Currency::chf;
    // The ultimate debtor; nothing leaves the payer's fields empty.
    std::optional<Address> debtor;
    ReferenceType reference_type = ReferenceType::non;
    // As typed, blanks allowed.
    std::string reference;
    // The unstructured message and the coded billing information: 140 characters together.
    std::string message;
    std::string billing_information;
};

// The text of the QR code, or the German message of the first thing that keeps it from being
// one. Blanks around the typed texts are dropped; a character outside the Latin set of the
// Swiss Payment Standards is refused, never replaced, so that no name changes unseen.
struct QrPayload {
    std::optional<std::string> text;
    std::string problem;
};

QrPayload qr_payload(const QrBill& bill);

} // namespace payment
