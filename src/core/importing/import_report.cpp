#include "core/importing/import_report.h"

#include "core/logfile.h"
#include "platform/platform.h"

namespace importing {

namespace {

std::string counted(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

std::string result_line(const db::ImportOutcome& outcome) {
    return counted(outcome.created, "Kunde", "Kunden") + " neu angelegt, " +
           counted(outcome.completed, "vorhandener", "vorhandene") + " ergänzt, " +
           counted(outcome.connections, "Verbindung", "Verbindungen") +
           " übernommen. Rückgängig: Backup „" + platform::path_to_utf8(outcome.backup.filename()) +
           "“ wiederherstellen.";
}

std::string report_text(const db::ImportOutcome& outcome) {
    std::string text = result_line(outcome);
    if (!outcome.skipped.empty()) {
        text += "\n\nNicht übernommen:";
        for (const Skipped& skipped : outcome.skipped) {
            text += "\n" + skipped_line(skipped);
        }
    }
    return text;
}

void log_outcome(const std::filesystem::path& file, const db::ImportOutcome& outcome) {
    logfile::info("Import aus " + platform::path_to_utf8(file) + ": " + result_line(outcome));
    for (const Skipped& skipped : outcome.skipped) {
        logfile::info("Import: nicht übernommen: " + skipped_line(skipped));
    }
}

} // namespace importing
