#include "core/importing/csv_table.h"

namespace importing {

std::string_view delimiter_name(char delimiter) {
    switch (delimiter) {
    case ';':
        return "Semikolon";
    case ',':
        return "Komma";
    default:
        return "Tabulator";
    }
}

Table read_table(std::string_view bytes, const TableChoice& choice) {
    Table table;
    table.encoding = choice.encoding.value_or(text_encoding::detect(bytes));
    const std::string text = text_encoding::to_utf8(bytes, table.encoding);
    const csv_format::Dialect dialect = choice.delimiter
                                            ? csv_format::Dialect{*choice.delimiter, false}
                                            : csv_format::detect_dialect(text);
    table.delimiter = dialect.delimiter;
    table.records = csv_format::parse(text, dialect);
    if (table.records.empty()) {
        throw csv_format::FormatError("Die Datei ist leer.");
    }
    return table;
}

} // namespace importing
