// A stand-in until the payment part is drawn in full: only its outline.
#include "app/reports/qr_bill_part.h"

namespace app {

void draw_qr_bill_part(QPainter& painter, const QRectF& page, const payment::QrBill&) {
    const qreal height = page.width() * 105 / 210;
    painter.save();
    painter.setPen(Qt::black);
    painter.drawRect(QRectF(page.left(), page.bottom() - height, page.width(), height));
    painter.restore();
}

} // namespace app
