#include "app/reports/stored_invoice.h"

#include "app/common/qt_text.h"
#include "core/invoice_payment.h"
#include "core/invoice_snapshot.h"
#include "core/reports/file_names.h"

#include <QDir>
#include <stdexcept>

namespace app {

InvoiceSheet stored_invoice_sheet(const db::Invoice& invoice) {
    if (invoice.snapshot.empty()) {
        throw std::runtime_error("Zur Rechnung " + invoice.number +
                                 " sind keine Angaben für das PDF gespeichert.");
    }
    const billing::InvoiceSnapshot kept = billing::read_snapshot(invoice.snapshot);
    InvoiceSheet sheet;
    sheet.sender = kept.sender;
    sheet.recipient = kept.recipient;
    sheet.number = invoice.number;
    sheet.created = invoice.created;
    sheet.due = invoice.due;
    sheet.range_from = invoice.range_from;
    sheet.range_to = invoice.range_to;
    sheet.currency = invoice.currency;
    sheet.hourly_rate = kept.hourly_rate;
    sheet.lines = kept.lines;
    sheet.net = invoice.net_cents;
    sheet.vat_rate = invoice.vat_rate;
    sheet.vat = invoice.vat_cents;
    sheet.rounding = invoice.rounding_cents;
    sheet.total = invoice.total_cents;
    sheet.payment_days = kept.payment_days;
    sheet.cancelled = invoice.state == db::InvoiceState::Cancelled;
    if (sheet.cancelled) {
        // Nothing to pay: a cancelled invoice carries no payment part.
        return sheet;
    }
    billing::PaymentPart payment =
        billing::payment_part(kept.sender, kept.recipient, invoice.number, invoice.customer_id,
                              invoice.total_cents, invoice.currency);
    if (!payment.problem.empty()) {
        throw std::runtime_error(payment.problem);
    }
    sheet.qr_bill = std::move(payment.bill);
    return sheet;
}

QString write_stored_invoice(const db::Invoice& invoice, const SheetWriter& write) {
    const InvoiceSheet sheet = stored_invoice_sheet(invoice);
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("Wartorium-Rechnungen"));
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("Der Ordner " + to_utf8(QDir::toNativeSeparators(folder)) +
                                 " kann nicht angelegt werden.");
    }
    const QString path = QDir(folder).filePath(
        QStringLiteral("Rechnung_%1.pdf").arg(to_qstring(reports::file_safe(invoice.number))));
    write(path, sheet);
    return path;
}

} // namespace app
