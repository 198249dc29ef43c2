#include "core/db/full_export.h"

#include "core/billing.h"
#include "core/db/csv_format.h"
#include "core/db/database.h"

#include <string>

namespace db {

namespace {

// One column of the file: its header and what the query gives for it. A customer's own field
// joins the customer columns here, with its name in the import's mapping
// (importing/column_mapping.cpp), and is read back through the import's form.
struct Column {
    std::string_view header;
    std::string_view value;
};

constexpr Column COLUMNS[] = {
    {"name", "cu.name"},
    {"company", "cu.company"},
    {"phone", "cu.phone"},
    {"email", "cu.email"},
    {"tags", "cu.tags"},
    {"notes", "cu.notes"},
    {"favorite", "cu.favorite"},
    {"hourly_rate", "cu.hourly_rate"},
    {"street", "cu.street"},
    {"postal_code", "cu.postal_code"},
    {"town", "cu.town"},
    {"country", "cu.country"},
    {"type", "co.type"},
    {"address", "co.address"},
    {"label", "co.label"},
    {"username", "co.username"},
    // The credential entry by its name, never its password.
    {"credential", "cr.name"},
};

constexpr std::string_view RATE_HEADER = "hourly_rate";

std::string query_text() {
    std::string columns = "cu.id";
    for (const Column& column : COLUMNS) {
        columns += ", " + std::string(column.value);
    }
    return "SELECT " + columns +
           " FROM customers AS cu LEFT JOIN connections AS co ON co.customer_id = cu.id "
           "LEFT JOIN credentials AS cr ON cr.id = co.credential_id ORDER BY cu.name COLLATE "
           "NOCASE, cu.id, co.id";
}

} // namespace

std::vector<std::string_view> full_export_fields() {
    std::vector<std::string_view> fields;
    for (const Column& column : COLUMNS) {
        fields.push_back(column.header);
    }
    return fields;
}

int export_all(const std::filesystem::path& path) {
    int records = 0;
    csv_format::save(path, [&records](csv_format::Writer& file) {
        records = with_database([&file](SQLite::Database& database) {
            const std::vector<std::string_view> fields = full_export_fields();
            file.write({fields.begin(), fields.end()});
            SQLite::Statement query(database, query_text());
            int written = 0;
            std::vector<std::string> cells(std::size(COLUMNS));
            while (query.executeStep()) {
                const Id customer = query.getColumn(0).getInt64();
                for (std::size_t index = 0; index < cells.size(); ++index) {
                    const int column = static_cast<int>(index) + 1;
                    if (COLUMNS[index].header == RATE_HEADER) {
                        const auto rate = optional_rate(query, column, customer);
                        cells[index] = rate ? billing::format_cents(*rate) : std::string();
                    } else {
                        cells[index] = text(query, column);
                    }
                }
                file.write(cells);
                ++written;
            }
            return written;
        });
    });
    return records;
}

} // namespace db
