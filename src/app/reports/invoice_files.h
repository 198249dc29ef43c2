// The two files of an invoice: the PDF under the chosen name, always ending in ".pdf", and the
// CSV beside it under the same name.
#pragma once

#include <QString>
#include <QStringList>

namespace app {

struct InvoiceFiles {
    QString pdf;
    QString csv;
};

// "abrechnung.pdf" gives abrechnung.pdf and abrechnung.csv; a name without ".pdf" (in any case)
// at its end keeps it whole and gets ".pdf" added: "abrechnung.csv" gives abrechnung.csv.pdf
// and abrechnung.csv.csv, so the two never meet.
InvoiceFiles invoice_files(const QString& chosen);

// The files of the invoice that exist and whose replacement the save dialog did not confirm
// (it asked for `chosen` only), as native paths.
QStringList files_to_replace(const InvoiceFiles& files, const QString& chosen);

} // namespace app
