#include "core/payment/reference.h"

#include "core/payment/code_text.h"
#include "core/payment/mod97.h"
#include "core/text.h"

#include <algorithm>
#include <array>

namespace payment {
namespace {

constexpr std::size_t QR_REFERENCE_LENGTH = 27;
constexpr std::size_t CUSTOMER_PLACES = 10;
constexpr std::size_t INVOICE_PLACES = 16;
constexpr std::size_t CREDITOR_REFERENCE_BODY = 21;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_alphanumeric(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z');
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_digit);
}

std::string quoted(std::string_view typed) {
    return "„" + std::string(text::trimmed(typed)) + "“";
}

std::string padded(std::string_view digits, std::size_t places) {
    return std::string(places - digits.size(), '0') + std::string(digits);
}

std::string two_digits(int number) {
    return std::string(1, static_cast<char>('0' + number / 10)) +
           static_cast<char>('0' + number % 10);
}

} // namespace

int mod10_check_digit(std::string_view digits) {
    static constexpr std::array<int, 10> CARRY{0, 9, 4, 6, 8, 2, 7, 1, 3, 5};
    int carry = 0;
    for (const char digit : digits) {
        carry = CARRY[(carry + (digit - '0')) % 10];
    }
    return (10 - carry) % 10;
}

MadeReference make_qr_reference(std::string_view invoice_number, std::int64_t customer_id) {
    std::string invoice_digits;
    std::copy_if(invoice_number.begin(), invoice_number.end(), std::back_inserter(invoice_digits),
                 is_digit);
    const std::string customer_digits = std::to_string(customer_id);
    if (invoice_digits.empty()) {
        return {{},
                "Die Rechnungsnummer " + quoted(invoice_number) +
                    " enthält keine Ziffern für eine QR-Referenz."};
    }
    if (invoice_digits.size() > INVOICE_PLACES) {
        return {{},
                "Die Rechnungsnummer " + quoted(invoice_number) +
                    " hat mehr als 16 Ziffern für eine QR-Referenz."};
    }
    if (customer_id < 0 || customer_digits.size() > CUSTOMER_PLACES) {
        return {{},
                "Die Kundennummer " + customer_digits + " passt nicht in eine QR-Referenz " +
                    "(höchstens zehn Ziffern)."};
    }
    const std::string digits =
        padded(customer_digits, CUSTOMER_PLACES) + padded(invoice_digits, INVOICE_PLACES);
    return {digits + static_cast<char>('0' + mod10_check_digit(digits)), {}};
}

std::string qr_reference_problem(std::string_view typed) {
    const std::string reference = compact(typed);
    if (reference.empty()) {
        return "Die QR-Referenz fehlt.";
    }
    const std::string invalid = "Die QR-Referenz " + quoted(typed) + " ist ungültig: ";
    if (!all_digits(reference)) {
        return invalid + "sie darf nur Ziffern und Leerschläge enthalten.";
    }
    if (reference.size() != QR_REFERENCE_LENGTH) {
        return invalid + "sie hat 27 Ziffern, diese hat " + std::to_string(reference.size()) + ".";
    }
    const std::string_view body = std::string_view(reference).substr(0, QR_REFERENCE_LENGTH - 1);
    if (reference.back() - '0' != mod10_check_digit(body)) {
        return invalid + "Prüfziffer stimmt nicht.";
    }
    return {};
}

std::string formatted_qr_reference(std::string_view reference) {
    return in_blocks_from_right(reference, 5);
}

MadeReference make_creditor_reference(std::string_view invoice_number) {
    std::string body;
    for (const char c : compact(invoice_number)) {
        if (is_alphanumeric(c)) {
            body += c;
        }
    }
    if (body.empty()) {
        return {{},
                "Die Rechnungsnummer " + quoted(invoice_number) +
                    " enthält keine Buchstaben oder Ziffern für eine SCOR-Referenz."};
    }
    if (body.size() > CREDITOR_REFERENCE_BODY) {
        return {{},
                "Die Rechnungsnummer " + quoted(invoice_number) +
                    " hat mehr als 21 Buchstaben und Ziffern für eine SCOR-Referenz."};
    }
    return {"RF" + two_digits(mod97_check_digits("RF", body)) + body, {}};
}

std::string creditor_reference_problem(std::string_view typed) {
    const std::string reference = compact(typed);
    if (reference.empty()) {
        return "Die SCOR-Referenz fehlt.";
    }
    const std::string invalid = "Die SCOR-Referenz " + quoted(typed) + " ist ungültig: ";
    if (!reference.starts_with("RF")) {
        return invalid + "sie beginnt nicht mit „RF“.";
    }
    if (!std::all_of(reference.begin(), reference.end(), is_alphanumeric)) {
        return invalid + "sie darf nur Buchstaben, Ziffern und Leerschläge enthalten.";
    }
    if (reference.size() < 4 || !all_digits(std::string_view(reference).substr(2, 2))) {
        return invalid + "auf „RF“ folgen zwei Prüfziffern.";
    }
    if (reference.size() == 4 || reference.size() > 4 + CREDITOR_REFERENCE_BODY) {
        return invalid + "nach den Prüfziffern folgen 1 bis 21 Buchstaben oder Ziffern, hier " +
               std::to_string(reference.size() - 4) + ".";
    }
    if (!mod97_holds(reference)) {
        return invalid + "Prüfziffer stimmt nicht.";
    }
    return {};
}

std::string formatted_creditor_reference(std::string_view reference) {
    return in_blocks(reference, 4);
}

} // namespace payment
