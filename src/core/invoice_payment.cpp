#include "core/invoice_payment.h"

#include "core/payment/iban.h"
#include "core/payment/reference.h"

namespace billing {

namespace {

bool is_swiss_account(std::string_view iban) {
    const std::string normalised = payment::normalised_iban(iban);
    return normalised.starts_with("CH") || normalised.starts_with("LI");
}

std::optional<payment::Currency> qr_currency(std::string_view currency) {
    if (currency == "CHF") {
        return payment::Currency::chf;
    }
    if (currency == "EUR") {
        return payment::Currency::eur;
    }
    return std::nullopt;
}

// The recipient as the payer, when the address is complete enough for the QR code.
std::optional<payment::Address> debtor_of(const InvoiceRecipient& recipient) {
    const std::string& name = recipient.company.empty() ? recipient.name : recipient.company;
    if (name.empty() || recipient.postal_code.empty() || recipient.town.empty() ||
        recipient.country.empty()) {
        return std::nullopt;
    }
    return payment::Address{name,           recipient.street, {}, recipient.postal_code,
                            recipient.town, recipient.country};
}

} // namespace

PaymentPart payment_part(const Sender& sender, const InvoiceRecipient& recipient,
                         std::string_view number, std::int64_t customer_id, Cents total,
                         std::string_view currency) {
    if (sender.iban.empty()) {
        return {};
    }
    if (std::string problem = payment::iban_problem(sender.iban); !problem.empty()) {
        return {std::nullopt, std::move(problem)};
    }
    const std::optional<payment::Currency> code = qr_currency(currency);
    if (!code || !is_swiss_account(sender.iban)) {
        return {};
    }
    payment::QrBill bill;
    bill.account = sender.iban;
    bill.creditor = {sender.firm.empty() ? sender.name : sender.firm,
                     sender.street,
                     {},
                     sender.postal_code,
                     sender.town,
                     sender.country};
    bill.amount = total;
    bill.currency = *code;
    bill.debtor = debtor_of(recipient);
    const bool qr_iban = payment::is_qr_iban(sender.iban);
    bill.reference_type = qr_iban ? payment::ReferenceType::qrr : payment::ReferenceType::scor;
    const payment::MadeReference reference = qr_iban
                                                 ? payment::make_qr_reference(number, customer_id)
                                                 : payment::make_creditor_reference(number);
    if (!reference.problem.empty()) {
        return {std::nullopt, reference.problem};
    }
    bill.reference = reference.reference;
    bill.message = "Rechnung " + std::string(number);
    const payment::QrPayload payload = payment::qr_payload(bill);
    if (!payload.text) {
        return {std::nullopt, payload.problem};
    }
    return {std::move(bill), {}};
}

} // namespace billing
