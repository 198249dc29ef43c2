// A stored invoice as its PDF shows it: from what was kept when it was made, so that the PDF
// opened again later is the same whatever the settings and the customer say by then.
#pragma once

#include "app/reports/invoice_sheet.h"
#include "core/db/records.h"

#include <QString>
#include <functional>

namespace app {

// The sheet of the invoice, marked when it is cancelled. Throws std::runtime_error with a
// German message when what was kept cannot be read.
InvoiceSheet stored_invoice_sheet(const db::Invoice& invoice);

// Writes an invoice's sheet as a PDF file.
using SheetWriter = std::function<void(const QString& path, const InvoiceSheet& sheet)>;

// Writes the invoice's PDF with `write` into the folder of opened invoices, replacing an older
// one of the same number, and gives its path.
QString write_stored_invoice(const db::Invoice& invoice, const SheetWriter& write);

} // namespace app
