#include "core/invoice_payment.h"
#include "core/payment/reference.h"

#include <gtest/gtest.h>

namespace {

billing::Sender sender_with(const std::string& iban) {
    billing::Sender sender;
    sender.firm = "Korvanel GmbH";
    sender.street = "Bahnhofstrasse 1";
    sender.postal_code = "8001";
    sender.town = "Zürich";
    sender.iban = iban;
    return sender;
}

const billing::InvoiceRecipient RECIPIENT{"Hans Muster", "Muster AG", "Neuweg 2",
                                          "3000",        "Bern",      "CH"};

TEST(InvoicePaymentTest, AQrIbanTakesAQrReferenceAnyOtherSwissIbanACreditorReference) {
    const billing::PaymentPart qr = billing::payment_part(
        sender_with("CH44 3199 9123 0008 8901 2"), RECIPIENT, "2026-0017", 42, 108'15, "CHF");
    ASSERT_TRUE(qr.bill) << qr.problem;
    EXPECT_EQ(qr.bill->reference_type, payment::ReferenceType::qrr);
    EXPECT_EQ(qr.bill->reference, payment::make_qr_reference("2026-0017", 42).reference);
    EXPECT_EQ(qr.bill->amount, 108'15);
    EXPECT_EQ(qr.bill->currency, payment::Currency::chf);
    EXPECT_EQ(qr.bill->creditor.name, "Korvanel GmbH");
    ASSERT_TRUE(qr.bill->debtor);
    EXPECT_EQ(qr.bill->debtor->name, "Muster AG");

    const billing::PaymentPart scor = billing::payment_part(
        sender_with("CH93 0076 2011 6238 5295 7"), RECIPIENT, "2026-0017", 42, 50'00, "EUR");
    ASSERT_TRUE(scor.bill) << scor.problem;
    EXPECT_EQ(scor.bill->reference_type, payment::ReferenceType::scor);
    EXPECT_EQ(scor.bill->reference, payment::make_creditor_reference("2026-0017").reference);
    EXPECT_EQ(scor.bill->currency, payment::Currency::eur);
    // Without a whole address the payer fills it in.
    billing::InvoiceRecipient name_only;
    name_only.name = "Hans Muster";
    const billing::PaymentPart no_debtor = billing::payment_part(
        sender_with("CH93 0076 2011 6238 5295 7"), name_only, "2026-0017", 42, 50'00, "CHF");
    ASSERT_TRUE(no_debtor.bill) << no_debtor.problem;
    EXPECT_FALSE(no_debtor.bill->debtor);
}

TEST(InvoicePaymentTest, NoQrBillWithoutASwissIbanOrInAnotherCurrencyAndProblemsAreTold) {
    const struct {
        const char* case_name;
        billing::Sender sender;
        const char* currency;
        bool problem;
    } cases[] = {
        {"no IBAN", sender_with(""), "CHF", false},
        {"German IBAN", sender_with("DE89 3704 0044 0532 0130 00"), "EUR", false},
        {"US dollars", sender_with("CH93 0076 2011 6238 5295 7"), "USD", false},
        {"wrong check digit", sender_with("CH93 0076 2011 6238 5295 8"), "CHF", true},
        {"German IBAN, wrong check digit", sender_with("DE88 3704 0044 0532 0130 00"), "EUR", true},
        {"sender without town",
         [] {
             billing::Sender sender = sender_with("CH93 0076 2011 6238 5295 7");
             sender.town.clear();
             return sender;
         }(),
         "CHF", true},
    };
    for (const auto& [case_name, sender, currency, problem] : cases) {
        SCOPED_TRACE(case_name);
        const billing::PaymentPart part =
            billing::payment_part(sender, RECIPIENT, "2026-0001", 1, 10'00, currency);
        EXPECT_FALSE(part.bill);
        EXPECT_EQ(!part.problem.empty(), problem) << part.problem;
    }
}

} // namespace
