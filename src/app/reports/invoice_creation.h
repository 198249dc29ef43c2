// "Rechnung erstellen …": the invoice of one customer's listed sessions that are ended and not
// yet invoiced, made after the sender's IBAN and the QR-bill's reference are checked and the
// user agreed to its number, sessions and amounts.
#pragma once

#include "core/db/records.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace app {

struct InvoiceRequest {
    db::Id customer = 0;
    QString customer_name;
    QDate from;
    QDate to;
};

// The invoice made, or nothing when a box said why not or the user declined.
std::optional<db::Invoice> make_invoice(QWidget* parent, const InvoiceRequest& request,
                                        const std::vector<db::Session>& listed);

} // namespace app
