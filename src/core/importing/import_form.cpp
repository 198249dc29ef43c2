#include "core/importing/import_form.h"

#include <algorithm>

namespace importing {

namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

std::size_t connection_count(const Form& form) {
    std::size_t count = 0;
    for (const Customer& customer : form.customers) {
        count += customer.connections.size();
    }
    return count;
}

std::string skipped_line(const Skipped& skipped) {
    return skipped.origin + ": " + skipped.reason;
}

std::string summary_line(const Form& form) {
    std::string line = counted(form.customers.size(), "Kunde", "Kunden") + ", " +
                       counted(connection_count(form), "Verbindung", "Verbindungen");
    const auto nameless = static_cast<std::size_t>(
        std::count_if(form.skipped.begin(), form.skipped.end(),
                      [](const Skipped& skipped) { return skipped.reason == NO_NAME; }));
    if (nameless > 0) {
        line += "; " + counted(nameless, "Zeile ohne Namen wird", "Zeilen ohne Namen werden") +
                " übersprungen";
    }
    if (const std::size_t others = form.skipped.size() - nameless; others > 0) {
        line += "; " + counted(others, "weitere Angabe wird", "weitere Angaben werden") +
                " nicht übernommen";
    }
    return line;
}

} // namespace importing
