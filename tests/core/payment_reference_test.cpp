#include "core/payment/reference.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PaymentReferenceTest, QrReferenceCheckDigitIsTheRecursiveModTen) {
    const std::pair<const char*, int> cases[] = {
        {"21000000000313947143000901", 7}, // the guidelines' example
        {"00000000000000000000000000", 0},
        {"00000000000000000000000001", 1}, // carry 9
        {"00000000000000000000000002", 6}, // carry 4
        {"00000000420000000000202617", 0},
        {"1", 1},
        {"12", 1},
    };
    for (const auto& [digits, check] : cases) {
        EXPECT_EQ(payment::mod10_check_digit(digits), check) << digits;
    }
}

TEST(PaymentReferenceTest, QrReferencesAreCheckedAsTyped) {
    EXPECT_EQ(payment::qr_reference_problem("21 00000 00003 13947 14300 09017"), "");
    EXPECT_EQ(payment::qr_reference_problem("210000000003139471430009017"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"", "Die QR-Referenz fehlt."},
        {"21 00000 00003 13947 14300 09016",
         "Die QR-Referenz „21 00000 00003 13947 14300 09016“ ist ungültig: Prüfziffer stimmt "
         "nicht."},
        {"21 00000 00003 13947 14300 90017", // two digits swapped
         "Die QR-Referenz „21 00000 00003 13947 14300 90017“ ist ungültig: Prüfziffer stimmt "
         "nicht."},
        {"1 00000 00003 13947 14300 09017",
         "Die QR-Referenz „1 00000 00003 13947 14300 09017“ ist ungültig: sie hat 27 Ziffern, "
         "diese hat 26."},
        {"RF18 5390 0754 7034",
         "Die QR-Referenz „RF18 5390 0754 7034“ ist ungültig: sie darf nur Ziffern und "
         "Leerschläge enthalten."},
    };
    for (const auto& [typed, problem] : cases) {
        EXPECT_EQ(payment::qr_reference_problem(typed), problem) << typed;
    }
    EXPECT_EQ(payment::formatted_qr_reference("210000000003139471430009017"),
              "21 00000 00003 13947 14300 09017");
}

TEST(PaymentReferenceTest, QrReferenceOfAnInvoiceHoldsCustomerAndInvoiceDigits) {
    const payment::MadeReference made = payment::make_qr_reference("2026-17", 42);
    EXPECT_EQ(made.problem, "");
    EXPECT_EQ(made.reference, "000000004200000000002026170");
    EXPECT_EQ(payment::qr_reference_problem(made.reference), "");

    const payment::MadeReference widest =
        payment::make_qr_reference("R 1234567890123456", 9'999'999'999);
    EXPECT_EQ(widest.reference.substr(0, 26), "99999999991234567890123456");
    EXPECT_EQ(payment::qr_reference_problem(widest.reference), "");

    const std::pair<payment::MadeReference, const char*> refused[] = {
        {payment::make_qr_reference("ABC", 42),
         "Die Rechnungsnummer „ABC“ enthält keine Ziffern für eine QR-Referenz."},
        {payment::make_qr_reference("12345678901234567", 42),
         "Die Rechnungsnummer „12345678901234567“ hat mehr als 16 Ziffern für eine QR-Referenz."},
        {payment::make_qr_reference("17", 10'000'000'000),
         "Die Kundennummer 10000000000 passt nicht in eine QR-Referenz (höchstens zehn Ziffern)."},
        {payment::make_qr_reference("17", -1),
         "Die Kundennummer -1 passt nicht in eine QR-Referenz (höchstens zehn Ziffern)."},
    };
    for (const auto& [made_one, problem] : refused) {
        EXPECT_EQ(made_one.reference, "");
        EXPECT_EQ(made_one.problem, problem);
    }
}

TEST(PaymentReferenceTest, CreditorReferencesAreCheckedAsTyped) {
    for (const char* typed : {"RF18 5390 0754 7034", "RF18539007547034", "rf18 5390 0754 7034",
                              "RF48202617", "RF74 R202 6A17"}) {
        EXPECT_EQ(payment::creditor_reference_problem(typed), "") << typed;
    }
    const std::pair<const char*, const char*> cases[] = {
        {"", "Die SCOR-Referenz fehlt."},
        {"RF19 5390 0754 7034",
         "Die SCOR-Referenz „RF19 5390 0754 7034“ ist ungültig: Prüfziffer stimmt nicht."},
        {"RF18 5390 0754 7043",
         "Die SCOR-Referenz „RF18 5390 0754 7043“ ist ungültig: Prüfziffer stimmt nicht."},
        {"18 5390 0754 7034",
         "Die SCOR-Referenz „18 5390 0754 7034“ ist ungültig: sie beginnt nicht mit „RF“."},
        {"RF18-5390-0754-7034",
         "Die SCOR-Referenz „RF18-5390-0754-7034“ ist ungültig: sie darf nur Buchstaben, Ziffern "
         "und Leerschläge enthalten."},
        {"RFAB 5390", "Die SCOR-Referenz „RFAB 5390“ ist ungültig: auf „RF“ folgen zwei "
                      "Prüfziffern."},
        {"RF18", "Die SCOR-Referenz „RF18“ ist ungültig: nach den Prüfziffern folgen 1 bis 21 "
                 "Buchstaben oder Ziffern, hier 0."},
        {"RF18 5390 0754 7034 0000 0000 00",
         "Die SCOR-Referenz „RF18 5390 0754 7034 0000 0000 00“ ist ungültig: nach den Prüfziffern "
         "folgen 1 bis 21 Buchstaben oder Ziffern, hier 22."},
    };
    for (const auto& [typed, problem] : cases) {
        EXPECT_EQ(payment::creditor_reference_problem(typed), problem) << typed;
    }
    EXPECT_EQ(payment::formatted_creditor_reference("RF18539007547034"), "RF18 5390 0754 7034");
}

TEST(PaymentReferenceTest, CreditorReferenceOfAnInvoiceCarriesItsLettersAndDigits) {
    const std::pair<const char*, const char*> made[] = {
        {"539007547034", "RF18539007547034"}, // the ISO 11649 example
        {"2026-17", "RF48202617"},
        {"r-2026/a17", "RF74R2026A17"},
        {"123456789012345678901", "RF40123456789012345678901"}, // 21, the most
    };
    for (const auto& [invoice, expected] : made) {
        const payment::MadeReference reference = payment::make_creditor_reference(invoice);
        EXPECT_EQ(reference.problem, "") << invoice;
        EXPECT_EQ(reference.reference, expected);
        EXPECT_EQ(payment::creditor_reference_problem(reference.reference), "") << invoice;
    }
    EXPECT_EQ(payment::make_creditor_reference("--").problem,
              "Die Rechnungsnummer „--“ enthält keine Buchstaben oder Ziffern für eine "
              "SCOR-Referenz.");
    EXPECT_EQ(payment::make_creditor_reference("1234567890123456789012").problem,
              "Die Rechnungsnummer „1234567890123456789012“ hat mehr als 21 Buchstaben und Ziffern "
              "für eine SCOR-Referenz.");
}

} // namespace
