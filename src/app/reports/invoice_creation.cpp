#include "app/reports/invoice_creation.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/billing_settings.h"
#include "core/db/customers.h"
#include "core/db/invoices.h"
#include "core/invoice_amounts.h"
#include "core/invoice_payment.h"
#include "core/invoice_sender.h"
#include "core/invoice_settings.h"
#include "core/invoice_snapshot.h"
#include "core/payment/iban.h"
#include "core/reports/invoice.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/vat_rate.h"

#include <QStringList>

namespace app {

namespace {

const QString TITLE = QStringLiteral("Rechnung erstellen");

QString amount_text(const QString& currency, billing::Cents cents) {
    return QStringLiteral("%1 %2").arg(currency, to_qstring(billing::format_amount(cents)));
}

QString question(const QString& number, const InvoiceRequest& request, std::size_t sessions,
                 const billing::InvoiceAmounts& amounts, std::optional<int> vat_rate,
                 const QString& currency) {
    QStringList lines;
    lines << QStringLiteral("Rechnung %1 an «%2» erstellen?").arg(number, request.customer_name)
          << QString()
          << QStringLiteral("%1 Sitzungen vom %2 bis %3")
                 .arg(sessions)
                 .arg(request.from.toString(QStringLiteral("dd.MM.yyyy")),
                      request.to.toString(QStringLiteral("dd.MM.yyyy")))
          << QStringLiteral("Netto: %1").arg(amount_text(currency, amounts.net));
    if (vat_rate) {
        lines << QStringLiteral("MWST %1 %: %2")
                     .arg(to_qstring(billing::format_vat_rate(*vat_rate)),
                          amount_text(currency, amounts.vat));
    }
    if (amounts.rounding != 0) {
        lines << QStringLiteral("Rundung: %1").arg(amount_text(currency, amounts.rounding));
    }
    lines << QStringLiteral("Total: %1").arg(amount_text(currency, amounts.total)) << QString()
          << QStringLiteral("Die Sitzungen werden als verrechnet markiert und nennen die "
                            "Rechnung.");
    return lines.join('\n');
}

} // namespace

std::optional<db::Invoice> make_invoice(QWidget* parent, const InvoiceRequest& request,
                                        const std::vector<db::Session>& listed) {
    billing::Settings rules;
    billing::InvoiceSettings invoicing;
    billing::Sender sender;
    std::optional<db::Customer> customer;
    if (!run_reported(parent, TITLE,
                      QStringLiteral("Die Einstellungen oder der Kunde konnten nicht gelesen "
                                     "werden"),
                      [&] {
                          rules = billing::load(settings::store());
                          invoicing = billing::load_invoice_settings(settings::store());
                          sender = billing::load_sender(settings::store());
                          customer = store::current().get_customer(request.customer);
                      })) {
        return std::nullopt;
    }
    if (!customer) {
        prompts::warning(parent, TITLE, QStringLiteral("Diesen Kunden gibt es nicht mehr."));
        return std::nullopt;
    }
    std::vector<db::Session> own;
    for (const db::Session& session : listed) {
        if (session.customer_id == request.customer) {
            own.push_back(session);
        }
    }
    const reports::Invoice statement = reports::invoice(own, rules);
    if (statement.billed.sessions().empty()) {
        prompts::information(parent, TITLE,
                             QStringLiteral("Für «%1» gibt es im gewählten Zeitraum keine "
                                            "beendete Sitzung, die noch nicht verrechnet ist.")
                                 .arg(request.customer_name));
        return std::nullopt;
    }
    if (!sender.iban.empty()) {
        if (const std::string problem = payment::iban_problem(sender.iban); !problem.empty()) {
            prompts::warning(parent, TITLE,
                             to_qstring(problem) +
                                 QStringLiteral("\n\nKorrigiere die IBAN in den Einstellungen "
                                                "unter „Rechnungssteller“."));
            return std::nullopt;
        }
    }
    std::vector<db::Id> sids;
    for (const db::Session& session : statement.billed.sessions()) {
        sids.push_back(session.id);
    }
    billing::InvoiceAmounts amounts;
    std::string number;
    const std::string today = to_utf8(QDate::currentDate().toString(Qt::ISODate));
    // Refused as the invoice itself would be: no rate for what no prepaid block covers.
    std::optional<QString> refused;
    if (!run_reported(parent, TITLE, QStringLiteral("Die Rechnung kann nicht erstellt werden"),
                      [&] {
                          try {
                              amounts = store::current().invoice_amounts_for(request.customer, sids,
                                                                             rules, invoicing);
                          } catch (const db::InvoiceRefused& refusal) {
                              refused = QString::fromStdString(refusal.what());
                              return;
                          }
                          number = store::current().next_invoice_number(invoicing, today);
                      })) {
        return std::nullopt;
    }
    if (refused) {
        prompts::warning(parent, TITLE, *refused);
        return std::nullopt;
    }
    // The QR-bill's reference comes from the number; the next number stands for it here.
    const billing::PaymentPart payment =
        billing::payment_part(sender, billing::recipient_of(*customer), number, request.customer,
                              amounts.total, rules.currency);
    if (!payment.problem.empty()) {
        prompts::warning(parent, TITLE,
                         QStringLiteral("Der QR-Zahlteil lässt sich nicht erstellen: %1\n\n"
                                        "Ergänze die Angaben in den Einstellungen unter "
                                        "„Rechnungssteller“.")
                             .arg(to_qstring(payment.problem)));
        return std::nullopt;
    }
    if (!prompts::ask_yes_no(parent, TITLE,
                             question(to_qstring(number), request, sids.size(), amounts,
                                      invoicing.vat_rate, to_qstring(rules.currency)))) {
        return std::nullopt;
    }
    std::optional<db::Invoice> made;
    run_reported(parent, TITLE, QStringLiteral("Die Rechnung wurde nicht erstellt"), [&] {
        made = store::current().create_invoice(
            request.customer, to_utf8(request.from.toString(Qt::ISODate)),
            to_utf8(request.to.toString(Qt::ISODate)), sids, rules, invoicing, today, sender);
    });
    return made;
}

} // namespace app
