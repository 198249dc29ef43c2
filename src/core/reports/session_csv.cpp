#include "core/reports/session_csv.h"

#include "core/db/csv_format.h"

#include <iterator>
#include <string_view>

namespace reports {

namespace {

constexpr std::string_view SESSION_HEADER[] = {
    "Datum", "Start", "Ende", "Minuten", "Kunde", "Firma", "Verbindung", "Notiz",
};

constexpr std::string_view INVOICE_HEADER[] = {
    "Datum", "Start",      "Ende",  "Minuten",     "Verrechenbar", "Stunden", "Kunde",
    "Firma", "Verbindung", "Notiz", "Stundensatz", "Betrag",       "Währung", "Sitzungen",
};

// Before the note, the last column.
constexpr std::string_view TECHNICIAN_HEADING = "Techniker";

} // namespace

void export_sessions_csv(const Report& report, const std::filesystem::path& path,
                         bool technician_column) {
    csv_format::save(path, [&report, technician_column](csv_format::Writer& file) {
        std::vector<std::string> header(std::begin(SESSION_HEADER), std::end(SESSION_HEADER));
        if (technician_column) {
            header.insert(header.end() - 1, std::string(TECHNICIAN_HEADING));
        }
        file.write(header);
        for (const Row& row : report.rows()) {
            const db::Session& session = *row.session;
            std::vector<std::string> cells{date_text(row),    start_text(row),  end_text(row),
                                           minutes_text(row), session.customer, session.company,
                                           session.conn_type, session.note};
            if (technician_column) {
                cells.insert(cells.end() - 1, session.technician);
            }
            file.write(cells);
        }
    });
}

void export_invoice_csv(const Report& report, const std::filesystem::path& path) {
    csv_format::save(path, [&report](csv_format::Writer& file) {
        file.write({std::begin(INVOICE_HEADER), std::end(INVOICE_HEADER)});
        for (const Call& call : report.calls()) {
            const Row& first = *call.rows.front();
            const billing::Billed& billed = call.billed;
            file.write({date_text(first), start_text(first), end_text(*call.last),
                        minutes_text(call), billable_text(call), hours_text(call),
                        first.session->customer, first.session->company, connections_text(call),
                        notes_text(call), billed.rate ? billing::format_cents(*billed.rate) : "",
                        billed.amount ? billing::format_cents(*billed.amount) : "",
                        billed.amount ? report.currency() : "", std::to_string(call.rows.size())});
        }
    });
}

} // namespace reports
