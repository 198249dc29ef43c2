#include "app/reports/invoice_files.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {
const QString PDF = QStringLiteral(".pdf");
}

InvoiceFiles invoice_files(const QString& chosen) {
    const bool has_pdf_suffix = chosen.endsWith(PDF, Qt::CaseInsensitive);
    const QString pdf = has_pdf_suffix ? chosen : chosen + PDF;
    return {pdf, pdf.left(pdf.size() - PDF.size()) + QStringLiteral(".csv")};
}

QStringList files_to_replace(const InvoiceFiles& files, const QString& chosen) {
    QStringList existing;
    for (const QString& file : {files.pdf, files.csv}) {
        if (file != chosen && QFileInfo(file).isFile()) {
            existing << QDir::toNativeSeparators(file);
        }
    }
    return existing;
}

} // namespace app
