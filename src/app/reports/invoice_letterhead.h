// The top of an invoice's first page: the sender, the logo and the recipient's address where a
// C5 window envelope shows it.
#pragma once

#include "app/reports/invoice_sheet.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QStringList>

namespace app {

// Millimetres from the sheet's top left corner, for a sheet folded into an envelope with the
// window on that side.
QRectF address_field_mm(billing::AddressWindow window);

// The first page's content begins this far below the sheet's top edge.
inline constexpr qreal LETTERHEAD_HEIGHT_MM = 100;

// The sender block: firm, name, street, postal code and town, the country when it is not
// Switzerland, e-mail, phone and VAT number, each line that is given.
QStringList sender_lines(const billing::Sender& sender);

// The address as the post reads it: company, name, street, postal code and town, and the
// country when it is not the sender's.
QStringList recipient_lines(const billing::InvoiceRecipient& recipient,
                            const std::string& sender_country);

// Draws the letterhead on the painter of the first page; `sheet` is the whole sheet in the
// painter's units. A null `logo` is left out.
void draw_letterhead(QPainter& painter, const QRectF& sheet, const InvoiceSheet& invoice,
                     const QImage& logo);

} // namespace app
