// The Swiss QR-bill's receipt and payment part: 210 × 105 mm across the bottom of an A4 page.
#pragma once

#include "core/payment/qr_bill.h"

#include <QPainter>
#include <QRectF>

namespace app {

// Draws the receipt and the payment part of `bill` across the bottom 105 mm of `page` (the whole
// A4 page in the painter's device units), with the separating lines. `bill` must give a payload
// (payment::qr_payload); throws std::invalid_argument with its German message otherwise.
void draw_qr_bill_part(QPainter& painter, const QRectF& page, const payment::QrBill& bill);

} // namespace app
