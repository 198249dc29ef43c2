#include "core/payment/qr_bill.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using payment::Address;
using payment::QrBill;
using payment::ReferenceType;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

const std::vector<std::string> NO_ADDRESS(7, "");

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const Address CREDITOR{"Robert Schneider AG", "Rue du Lac", "1268", "2501", "Biel", "CH"};

// An ordinary IBAN without reference, for a customer with umlauts in the address.
QrBill plain_bill() {
    QrBill bill;
    bill.account = "CH93 0076 2011 6238 5295 7";
    bill.creditor = CREDITOR;
    bill.amount = 187'50;
    bill.debtor = Address{" Müller & Söhne GmbH ", "Bahnhofstrasse", "", "8001", "Zürich", "ch"};
    bill.reference_type = ReferenceType::non;
    bill.message = "Rechnung 2026-17";
    return bill;
}

TEST(PaymentQrBillTest, QrIbanWithQrReferenceAndAmount) {
    QrBill bill;
    bill.account = "CH44 3199 9123 0008 8901 2";
    bill.creditor = CREDITOR;
    bill.amount = 1949'75;
    bill.debtor = Address{
        "Pia-Maria Rutschmann-Schnyder", "Grosse Marktgasse", "28", "9400", "Rorschach", "CH"};
    bill.reference_type = ReferenceType::qrr;
    bill.reference = "21 00000 00003 13947 14300 09017";
    bill.message = "Auftrag vom 15.06.2020";
    bill.billing_information = "//S1/10/10201409/11/200701/20/140.000-53";
    const payment::QrPayload payload = payment::qr_payload(bill);
    ASSERT_EQ(payload.problem, "");
    ASSERT_TRUE(payload.text);
    EXPECT_EQ(
        lines_of(*payload.text),
        joined({{"SPC", "0200", "1", "CH4431999123000889012", "S", "Robert Schneider AG",
                 "Rue du Lac", "1268", "2501", "Biel", "CH"},
                NO_ADDRESS,
                {"1949.75", "CHF", "S", "Pia-Maria Rutschmann-Schnyder", "Grosse Marktgasse", "28",
                 "9400", "Rorschach", "CH", "QRR", "210000000003139471430009017",
                 "Auftrag vom 15.06.2020", "EPD", "//S1/10/10201409/11/200701/20/140.000-53"}}));
}

TEST(PaymentQrBillTest, IbanWithCreditorReferenceAndNoAmountEndsWithTheTrailer) {
    QrBill bill;
    bill.account = "ch58 0079 1123 0008 8901 2";
    bill.creditor = CREDITOR;
    bill.currency = payment::Currency::eur;
    bill.reference_type = ReferenceType::scor;
    bill.reference = "rf18 5390 0754 7034";
    const payment::QrPayload payload = payment::qr_payload(bill);
    ASSERT_EQ(payload.problem, "");
    ASSERT_TRUE(payload.text);
    EXPECT_EQ(*payload.text,
              "SPC\r\n0200\r\n1\r\nCH5800791123000889012\r\nS\r\nRobert Schneider AG\r\n"
              "Rue du Lac\r\n1268\r\n2501\r\nBiel\r\nCH\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
              "\r\nEUR\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nSCOR\r\nRF18539007547034\r\n\r\nEPD");
    EXPECT_EQ(lines_of(*payload.text).size(), 31u);
}

TEST(PaymentQrBillTest, IbanWithoutReferenceNamesTheDebtor) {
    const payment::QrPayload payload = payment::qr_payload(plain_bill());
    ASSERT_EQ(payload.problem, "");
    ASSERT_TRUE(payload.text);
    EXPECT_EQ(lines_of(*payload.text),
              joined({{"SPC", "0200", "1", "CH9300762011623852957", "S", "Robert Schneider AG",
                       "Rue du Lac", "1268", "2501", "Biel", "CH"},
                      NO_ADDRESS,
                      {"187.50", "CHF", "S", "Müller & Söhne GmbH", "Bahnhofstrasse", "", "8001",
                       "Zürich", "CH", "NON", "", "Rechnung 2026-17", "EPD"}}));
}

TEST(PaymentQrBillTest, TheLatinSetIsCountedInCharacters) {
    QrBill bill = plain_bill();
    // 70 characters, 82 bytes: Latin-1, Latin Extended-A, Romanian and the euro sign.
    bill.debtor->name = "Ærøskøbing Şţefan Ștefănescu Łódź € " + std::string(34, 'x');
    ASSERT_EQ(bill.debtor->name.size(), 82u);
    const payment::QrPayload payload = payment::qr_payload(bill);
    EXPECT_EQ(payload.problem, "");
    ASSERT_TRUE(payload.text);
    EXPECT_EQ(lines_of(*payload.text)[21], bill.debtor->name);
}

struct RefusedCase {
    const char* what;
    std::function<void(QrBill&)> change;
    const char* problem;
};

TEST(PaymentQrBillTest, RefusesWhatTheQrCodeMayNotCarry) {
    const RefusedCase cases[] = {
        {"name too long", [](QrBill& b) { b.creditor.name = std::string(71, 'a'); },
         "Der Name des Zahlungsempfängers ist zu lang: höchstens 70 Zeichen, hier 71."},
        {"street too long", [](QrBill& b) { b.debtor->street = std::string(71, 'a'); },
         "Die Strasse des Zahlungspflichtigen ist zu lang: höchstens 70 Zeichen, hier 71."},
        {"building number too long",
         [](QrBill& b) { b.creditor.building_number = std::string(17, '1'); },
         "Die Hausnummer des Zahlungsempfängers ist zu lang: höchstens 16 Zeichen, hier 17."},
        {"postal code too long", [](QrBill& b) { b.creditor.postal_code = std::string(17, '1'); },
         "Die Postleitzahl des Zahlungsempfängers ist zu lang: höchstens 16 Zeichen, hier 17."},
        {"town too long", [](QrBill& b) { b.debtor->town = std::string(36, 'a'); },
         "Der Ort des Zahlungspflichtigen ist zu lang: höchstens 35 Zeichen, hier 36."},
        {"no name", [](QrBill& b) { b.creditor.name = "  "; },
         "Der Name des Zahlungsempfängers fehlt."},
        {"no town", [](QrBill& b) { b.debtor->town = ""; },
         "Der Ort des Zahlungspflichtigen fehlt."},
        {"no postal code", [](QrBill& b) { b.creditor.postal_code = ""; },
         "Die Postleitzahl des Zahlungsempfängers fehlt."},
        {"country spelled out", [](QrBill& b) { b.creditor.country = "Schweiz"; },
         "Das Land des Zahlungsempfängers ist kein Ländercode aus zwei Buchstaben wie „CH“: "
         "„Schweiz“."},
        {"emoji", [](QrBill& b) { b.debtor->name = "Müller 😀"; },
         "Der Name des Zahlungspflichtigen enthält das Zeichen „😀“, das im QR-Code nicht erlaubt "
         "ist."},
        {"Chinese", [](QrBill& b) { b.creditor.town = "北京"; },
         "Der Ort des Zahlungsempfängers enthält das Zeichen „北“, das im QR-Code nicht erlaubt "
         "ist."},
        {"line break", [](QrBill& b) { b.creditor.street = "Rue\ndu Lac"; },
         "Die Strasse des Zahlungsempfängers enthält das Steuerzeichen U+000A, das im QR-Code "
         "nicht erlaubt ist."},
        {"not UTF-8", [](QrBill& b) { b.message = "Rechnung \xFC"; },
         "Die Mitteilung ist kein gültiger UTF-8-Text."},
        {"message too long", [](QrBill& b) { b.message = std::string(141, 'm'); },
         "Die Mitteilung ist zu lang: höchstens 140 Zeichen, hier 141."},
        {"message and billing information too long",
         [](QrBill& b) {
             b.message = std::string(100, 'm');
             b.billing_information = "//S1/" + std::string(36, '1');
         },
         "Mitteilung und Rechnungsinformation sind zusammen zu lang: höchstens 140 Zeichen, hier "
         "141."},
        {"no amount of zero", [](QrBill& b) { b.amount = 0; },
         "Der Betrag muss zwischen 0.01 und 999'999'999.99 liegen, nicht 0.00."},
        {"no negative amount", [](QrBill& b) { b.amount = -5'00; },
         "Der Betrag muss zwischen 0.01 und 999'999'999.99 liegen, nicht -5.00."},
        {"amount too large", [](QrBill& b) { b.amount = 1'000'000'000'00; },
         "Der Betrag muss zwischen 0.01 und 999'999'999.99 liegen, nicht 1'000'000'000.00."},
        {"invalid IBAN", [](QrBill& b) { b.account = "CH93 0076 2011 6238 5295 6"; },
         "Die IBAN „CH93 0076 2011 6238 5295 6“ ist ungültig: Prüfziffer stimmt nicht."},
        {"German IBAN", [](QrBill& b) { b.account = "DE89 3704 0044 0532 0130 00"; },
         "Eine QR-Rechnung braucht ein Konto in der Schweiz oder in Liechtenstein (IBAN "
         "mit "
         "CH oder LI), nicht „DE89 3704 0044 0532 0130 00“."},
        {"QR-IBAN without reference", [](QrBill& b) { b.account = "CH44 3199 9123 0008 8901 2"; },
         "Zur QR-IBAN „CH44 3199 9123 0008 8901 2“ gehört eine QR-Referenz."},
        {"QR-IBAN with creditor reference",
         [](QrBill& b) {
             b.account = "CH44 3199 9123 0008 8901 2";
             b.reference_type = ReferenceType::scor;
             b.reference = "RF18 5390 0754 7034";
         },
         "Zur QR-IBAN „CH44 3199 9123 0008 8901 2“ gehört eine QR-Referenz."},
        {"QR reference without QR-IBAN",
         [](QrBill& b) {
             b.reference_type = ReferenceType::qrr;
             b.reference = "21 00000 00003 13947 14300 09017";
         },
         "Eine QR-Referenz verlangt eine QR-IBAN; „CH93 0076 2011 6238 5295 7“ ist keine."},
        {"QR reference with a wrong check digit",
         [](QrBill& b) {
             b.account = "CH44 3199 9123 0008 8901 2";
             b.reference_type = ReferenceType::qrr;
             b.reference = "21 00000 00003 13947 14300 09016";
         },
         "Die QR-Referenz „21 00000 00003 13947 14300 09016“ ist ungültig: Prüfziffer stimmt "
         "nicht."},
        {"creditor reference with a wrong check digit",
         [](QrBill& b) {
             b.reference_type = ReferenceType::scor;
             b.reference = "RF19 5390 0754 7034";
         },
         "Die SCOR-Referenz „RF19 5390 0754 7034“ ist ungültig: Prüfziffer stimmt nicht."},
        {"reference under NON", [](QrBill& b) { b.reference = "2026-17"; },
         "Ohne Referenz (NON) bleibt die Referenz leer, hier steht „2026-17“."},
    };
    for (const RefusedCase& c : cases) {
        QrBill bill = plain_bill();
        c.change(bill);
        const payment::QrPayload payload = payment::qr_payload(bill);
        EXPECT_FALSE(payload.text) << c.what;
        EXPECT_EQ(payload.problem, c.problem) << c.what;
    }
}

TEST(PaymentQrBillTest, TheFirstProblemInFieldOrderIsTheOneNamed) {
    QrBill bill = plain_bill();
    bill.account = "CH93";
    bill.creditor.name = "";
    bill.message = std::string(141, 'm');
    EXPECT_EQ(payment::qr_payload(bill).problem,
              "Die IBAN „CH93“ ist ungültig: eine IBAN aus CH hat 21 Stellen, diese hat 4.");
}

} // namespace
