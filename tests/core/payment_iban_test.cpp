#include "core/payment/iban.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PaymentIbanTest, PublishedIbansAreValidInEveryTypedForm) {
    for (const char* typed : {
             "CH93 0076 2011 6238 5295 7",    // the Swiss example of ISO 13616
             "CH9300762011623852957",         // without blanks
             "ch93 0076 2011 6238 5295 7",    // in small letters
             "  CH93 0076 2011 6238 5295 7 ", // blanks around it
             "CH44 3199 9123 0008 8901 2",    // the QR-IBAN of the guidelines
             "CH58 0079 1123 0008 8901 2",    // the IBAN of the guidelines
             "LI21 0881 0000 2324 013A A",    // letters in the account
             "DE89 3704 0044 0532 0130 00",   // Germany, 22
             "AT61 1904 3002 3457 3201",      // Austria, 20
             "GB29 NWBK 6016 1331 9268 19",   // letters in the bank code
         }) {
        EXPECT_EQ(payment::iban_problem(typed), "") << typed;
    }
    EXPECT_EQ(payment::normalised_iban(" ch93 0076 2011 6238 5295 7"), "CH9300762011623852957");
    EXPECT_EQ(payment::formatted_iban("CH9300762011623852957"), "CH93 0076 2011 6238 5295 7");
    EXPECT_EQ(payment::formatted_iban("DE89370400440532013000"), "DE89 3704 0044 0532 0130 00");
}

struct InvalidCase {
    const char* typed;
    const char* problem;
};

TEST(PaymentIbanTest, InvalidIbansSayWhatIsWrong) {
    const InvalidCase cases[] = {
        {"", "Die IBAN fehlt."},
        {"   ", "Die IBAN fehlt."},
        {"CH93 0076 2011 6238 5295 6",
         "Die IBAN „CH93 0076 2011 6238 5295 6“ ist ungültig: Prüfziffer stimmt nicht."},
        {"CH93 0076 2011 6283 5295 7", // two digits swapped
         "Die IBAN „CH93 0076 2011 6283 5295 7“ ist ungültig: Prüfziffer stimmt nicht."},
        {"CH39 0076 2011 6238 5295 7", // check digits swapped
         "Die IBAN „CH39 0076 2011 6238 5295 7“ ist ungültig: Prüfziffer stimmt nicht."},
        {"CH93 0076 2011 6238 5295",
         "Die IBAN „CH93 0076 2011 6238 5295“ ist ungültig: eine IBAN aus CH hat 21 Stellen, "
         "diese hat 20."},
        {"DE89 3704 0044 0532 0130 000",
         "Die IBAN „DE89 3704 0044 0532 0130 000“ ist ungültig: eine IBAN aus DE hat 22 Stellen, "
         "diese hat 23."},
        {"AT61 1904 3002 3457 320",
         "Die IBAN „AT61 1904 3002 3457 320“ ist ungültig: eine IBAN aus AT hat 20 Stellen, "
         "diese hat 19."},
        {"CH93-0076-2011-6238-5295-7",
         "Die IBAN „CH93-0076-2011-6238-5295-7“ ist ungültig: sie darf nur Buchstaben, Ziffern "
         "und Leerschläge enthalten."},
        {"9300 7620 1162 3852 957",
         "Die IBAN „9300 7620 1162 3852 957“ ist ungültig: sie beginnt nicht mit einem Ländercode "
         "wie „CH“."},
        {"XX93 0076 2011 6238 5295 7",
         "Die IBAN „XX93 0076 2011 6238 5295 7“ ist ungültig: der Ländercode „XX“ ist unbekannt."},
        {"CHA3 0076 2011 6238 5295 7",
         "Die IBAN „CHA3 0076 2011 6238 5295 7“ ist ungültig: auf den Ländercode folgen zwei "
         "Prüfziffern."},
    };
    for (const InvalidCase& c : cases) {
        EXPECT_EQ(payment::iban_problem(c.typed), c.problem) << c.typed;
    }
}

TEST(PaymentIbanTest, QrIbansAreSwissOrLiechtensteinWithAnInstitutionFrom30000To31999) {
    const std::pair<const char*, bool> cases[] = {
        {"CH44 3199 9123 0008 8901 2", true},  // 31999, the upper end
        {"ch44 3199 9123 0008 8901 2", true},  // as typed
        {"CH58 0079 1123 0008 8901 2", false}, // 00791, an ordinary IBAN
        {"CH93 0076 2011 6238 5295 7", false},
        {"CH44 3199 9123 0008 8901 3", false}, // wrong check digits
        {"CH04 3000 0001 2345 6789 0", true},  // 30000, the lower end
        {"CH96 3200 0001 2345 6789 0", false}, // 32000, just above
        {"CH93 2999 9001 2345 6789 0", false}, // 29999, just below
        {"LI17 3000 0001 2345 6789 0", true},
        {"DE89 3704 0044 0532 0130 00", false},
    };
    for (const auto& [typed, qr] : cases) {
        EXPECT_EQ(payment::is_qr_iban(typed), qr) << typed;
    }
}

} // namespace
