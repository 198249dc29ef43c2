#include "core/team/row_counts.h"

namespace team {

namespace {

struct Words {
    std::int64_t RowCounts::*count;
    const char* one;
    const char* many;
};

constexpr Words WORDS[] = {
    {&RowCounts::customers, "Kunde", "Kunden"},
    {&RowCounts::connections, "Verbindung", "Verbindungen"},
    {&RowCounts::credentials, "Zugangsdaten", "Zugangsdaten"},
    {&RowCounts::sessions, "Sitzung", "Sitzungen"},
    {&RowCounts::invoices, "Rechnung", "Rechnungen"},
    {&RowCounts::hour_blocks, "Kontingent", "Kontingente"},
};

} // namespace

std::int64_t RowCounts::total() const {
    std::int64_t sum = 0;
    for (const Words& words : WORDS) {
        sum += this->*words.count;
    }
    return sum;
}

std::string listed(const RowCounts& counts) {
    std::string text;
    for (const Words& words : WORDS) {
        const std::int64_t count = counts.*words.count;
        if (count > 0) {
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " +
                    (count == 1 ? words.one : words.many);
        }
    }
    return text;
}

} // namespace team
