// A CSV file of any tool read into rows: its encoding and delimiter detected, or as chosen.
#pragma once

#include "core/db/csv_format.h"
#include "core/text_encoding.h"

#include <optional>
#include <string_view>
#include <vector>

namespace importing {

// What the user chose over what was detected; nothing: detected.
struct TableChoice {
    std::optional<text_encoding::Encoding> encoding;
    std::optional<char> delimiter;
};

struct Table {
    text_encoding::Encoding encoding = text_encoding::Encoding::Utf8;
    char delimiter = ';';
    // The header first; blank lines left out.
    std::vector<csv_format::Record> records;
};

// "Semikolon", "Komma", "Tabulator".
std::string_view delimiter_name(char delimiter);

// Throws text_encoding::DecodeError or csv_format::FormatError, in words for the user.
Table read_table(std::string_view bytes, const TableChoice& choice = {});

} // namespace importing
