// Payment references of Swiss QR-bills: the QR reference (27 digits, the last a recursive
// mod-10 check digit) and the creditor reference of ISO 11649 ("RF", two check digits and
// up to 21 letters or digits), made from an invoice, checked, and in blocks for reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace payment {

// A reference made for an invoice, without blanks, or the German message why none could be.
struct MadeReference {
    std::string reference;
    std::string problem;
};

// The recursive mod-10 check digit of these digits.
int mod10_check_digit(std::string_view digits);

// The QR reference of an invoice: the customer id in the first ten places and the digits of
// the invoice number in the next sixteen, each padded with leading zeros, then the check digit.
MadeReference make_qr_reference(std::string_view invoice_number, std::int64_t customer_id);

// Why the typed QR reference is none; empty when it is valid.
std::string qr_reference_problem(std::string_view typed);

// "21 00000 00003 13947 14300 09017": blocks of five from the right.
std::string formatted_qr_reference(std::string_view reference);

// The creditor reference of an invoice: "RF", the check digits and the invoice number's letters
// and digits in capitals ("2026-17" becomes "RF..202617").
MadeReference make_creditor_reference(std::string_view invoice_number);

// Why the typed creditor reference is none; empty when it is valid.
std::string creditor_reference_problem(std::string_view typed);

// "RF18 5390 0754 7034": blocks of four.
std::string formatted_creditor_reference(std::string_view reference);

} // namespace payment
