#include "app/reports/invoice_export.h"

#include "app/common/busy_cursor.h"
#include "app/common/file_dialogs.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/reports/invoice_files.h"
#include "app/reports/invoice_pdf.h"
#include "app/reports/report_pdf.h"
#include "core/db/sessions.h"
#include "core/last_folders.h"
#include "core/reports/session_csv.h"
#include "core/store/data_store.h"
#include "platform/platform.h"

#include <QDir>
#include <QStringList>
#include <vector>

namespace app {

namespace {

bool can_be_billed(QWidget* parent, const reports::Invoice& invoice) {
    if (invoice.billed.rows().empty()) {
        QString told = QStringLiteral("Keine Sitzung zum Abrechnen: Die Liste zeigt keine "
                                      "beendete Sitzung, die noch nicht verrechnet ist.");
        if (invoice.without_customer > 0) {
            told += QStringLiteral("\n\n%1 Sitzungen ohne Kunde werden abgerechnet, sobald sie "
                                   "einem Kunden zugeordnet sind (Rechtsklick › «Kunde "
                                   "zuordnen …»).")
                        .arg(invoice.without_customer);
        }
        prompts::information(parent, QStringLiteral("Abrechnung"), told);
        return false;
    }
    if (invoice.without_rate.empty()) {
        return true;
    }
    QStringList names;
    for (const std::string& name : invoice.without_rate) {
        names << to_qstring(name);
    }
    prompts::warning(parent, QStringLiteral("Abrechnung"),
                     QStringLiteral("Ohne Stundensatz gibt es keine Abrechnung. Es fehlt ein "
                                    "Stundensatz für: ") +
                         names.join(QStringLiteral(", ")) +
                         QStringLiteral(".\n\nBitte in den Einstellungen unter „Abrechnung“ "
                                        "einen Stundensatz eintragen oder beim Kunden einen "
                                        "eigenen. Es wurde nichts gespeichert."));
    return false;
}

} // namespace

bool export_invoice(QWidget* parent, const reports::Invoice& invoice, const InvoiceScope& scope,
                    const std::function<void()>& saved) {
    if (!can_be_billed(parent, invoice)) {
        return false;
    }
    const QString chosen = file_dialogs::save_file(
        parent, last_folders::REPORTS, QStringLiteral("Abrechnung speichern"), scope.proposed_name,
        QStringLiteral("PDF (*.pdf)"));
    if (chosen.isEmpty()) {
        return false;
    }
    const InvoiceFiles files = invoice_files(chosen);
    const QString pdf_name = QDir::toNativeSeparators(files.pdf);
    const QString csv_name = QDir::toNativeSeparators(files.csv);
    if (const QStringList existing = files_to_replace(files, chosen);
        !existing.isEmpty() &&
        !prompts::confirm_destructive(parent, QStringLiteral("Abrechnung speichern"),
                                      (existing.size() == 1
                                           ? QStringLiteral("Diese Datei gibt es schon:\n")
                                           : QStringLiteral("Diese Dateien gibt es schon:\n")) +
                                          existing.join(QLatin1Char('\n')) +
                                          QStringLiteral("\n\nDurch die Abrechnung ersetzen?"))) {
        return false;
    }
    if (!app::run_reported(parent, QStringLiteral("Abrechnung speichern"),
                           QStringLiteral("Die Abrechnung konnte nicht gespeichert werden, es "
                                          "wurde keine Datei geschrieben"),
                           [&] {
                               const BusyCursor busy;
                               write_pdf(
                                   invoice_document(invoice, scope.from, scope.to, scope.customer),
                                   files.pdf);
                           })) {
        return false;
    }
    if (!app::run_reported(parent, QStringLiteral("Abrechnung speichern"),
                           QStringLiteral("Das PDF ist gespeichert:\n") + pdf_name +
                               QStringLiteral("\n\nDie Sitzungen sind nicht als verrechnet "
                                              "markiert, denn die CSV-Datei ") +
                               csv_name + QStringLiteral(" konnte nicht gespeichert werden"),
                           [&] {
                               const BusyCursor busy;
                               reports::export_invoice_csv(invoice.billed, to_path(files.csv));
                           })) {
        return false;
    }
    saved();

    std::vector<db::Id> billed;
    for (const db::Session& session : invoice.billed.sessions()) {
        billed.push_back(session.id);
    }
    if (!prompts::ask_yes_no(parent, QStringLiteral("Abrechnung"),
                             QStringLiteral("Die Abrechnung ist gespeichert (PDF und CSV):\n") +
                                 pdf_name + QLatin1Char('\n') + csv_name +
                                 QStringLiteral("\n\nDie ") + QString::number(billed.size()) +
                                 QStringLiteral(" abgerechneten Sitzungen jetzt als verrechnet "
                                                "markieren?"))) {
        return false;
    }
    return app::run_reported(parent, QStringLiteral("Verrechnet"),
                             QStringLiteral("Die Markierung konnte nicht gespeichert werden"),
                             [&] { store::current().set_invoiced(billed, true); });
}

} // namespace app
