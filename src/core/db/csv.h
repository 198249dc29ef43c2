// The customer CSV, export and import: UTF-8 with byte-order mark, ";" between cells, CR LF after
// every record. The export replaces its file only by the complete new one: a failure leaves the
// file that was there.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

namespace db {

// The columns of the customer CSV, in file order.
inline constexpr std::array<std::string_view, 10> CSV_FIELDS = {
    "name", "company", "phone", "email", "tags", "notes", "favorite", "type", "address", "label",
};

// Writes every customer, one record per connection (a customer without connection has one
// with the last three cells empty), ordered by name; returns the number of records.
int export_csv(const std::filesystem::path& path);

// Reads a customer CSV with ";", "," or tab as delimiter and creates its customers and
// connections; returns the number of customers created. Nothing is saved when the file cannot
// be read; a record with more cells than the header ends the import there with an error, the
// records before it staying saved.
int import_csv(const std::filesystem::path& path);

// Whether a file's bytes are in this format's own layout, which import_csv reads as it always
// has: UTF-8 text whose header holds none but the names of CSV_FIELDS (any of them, trimmed,
// case aside). A UTF-8 file that cannot be split into columns counts as one, so that import_csv
// says why.
bool is_own_layout(std::string_view bytes);

} // namespace db
