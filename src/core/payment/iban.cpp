#include "core/payment/iban.h"

#include "core/payment/code_text.h"
#include "core/payment/mod97.h"
#include "core/text.h"

#include <algorithm>
#include <array>

namespace payment {
namespace {

struct CountryLength {
    std::string_view country;
    std::size_t length;
};

// The IBAN lengths of the SEPA countries.
constexpr std::array<CountryLength, 37> LENGTHS{{
    {"AD", 24}, {"AT", 20}, {"BE", 16}, {"BG", 22}, {"CH", 21}, {"CY", 28}, {"CZ", 24}, {"DE", 22},
    {"DK", 18}, {"EE", 20}, {"ES", 24}, {"FI", 18}, {"FR", 27}, {"GB", 22}, {"GI", 23}, {"GR", 27},
    {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IS", 26}, {"IT", 27}, {"LI", 21}, {"LT", 20}, {"LU", 20},
    {"LV", 21}, {"MC", 27}, {"MT", 31}, {"NL", 18}, {"NO", 15}, {"PL", 28}, {"PT", 25}, {"RO", 24},
    {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"VA", 22},
}};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_capital(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::string normalised_iban(std::string_view typed) {
    return compact(typed);
}

std::string iban_problem(std::string_view typed) {
    const std::string iban = normalised_iban(typed);
    if (iban.empty()) {
        return "Die IBAN fehlt.";
    }
    const std::string invalid =
        "Die IBAN „" + std::string(text::trimmed(typed)) + "“ ist ungültig: ";
    if (!std::all_of(iban.begin(), iban.end(),
                     [](char c) { return is_digit(c) || is_capital(c); })) {
        return invalid + "sie darf nur Buchstaben, Ziffern und Leerschläge enthalten.";
    }
    if (iban.size() < 2 || !is_capital(iban[0]) || !is_capital(iban[1])) {
        return invalid + "sie beginnt nicht mit einem Ländercode wie „CH“.";
    }
    const std::string_view country = std::string_view(iban).substr(0, 2);
    const auto known = std::find_if(LENGTHS.begin(), LENGTHS.end(),
                                    [&](const CountryLength& c) { return c.country == country; });
    if (known == LENGTHS.end()) {
        return invalid + "der Ländercode „" + std::string(country) + "“ ist unbekannt.";
    }
    if (iban.size() != known->length) {
        return invalid + "eine IBAN aus " + std::string(country) + " hat " +
               std::to_string(known->length) + " Stellen, diese hat " +
               std::to_string(iban.size()) + ".";
    }
    if (!is_digit(iban[2]) || !is_digit(iban[3])) {
        return invalid + "auf den Ländercode folgen zwei Prüfziffern.";
    }
    if (!mod97_holds(iban)) {
        return invalid + "Prüfziffer stimmt nicht.";
    }
    return {};
}

std::string formatted_iban(std::string_view iban) {
    return in_blocks(iban, 4);
}

bool is_qr_iban(std::string_view typed) {
    const std::string iban = normalised_iban(typed);
    if (!iban_problem(iban).empty() || (!iban.starts_with("CH") && !iban.starts_with("LI"))) {
        return false;
    }
    const std::string_view institution = std::string_view(iban).substr(4, 5);
    if (!std::all_of(institution.begin(), institution.end(), is_digit)) {
        return false;
    }
    const int number = std::stoi(std::string(institution));
    return number >= 30000 && number <= 31999;
}

} // namespace payment
