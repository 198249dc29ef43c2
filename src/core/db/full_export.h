// The full export: every field the address book keeps of customers and connections, passwords
// aside, in the customer CSV's form (one record per connection, the customer's cells repeated;
// one record with empty connection cells for a customer without any). The import reads it back
// to the same customers and connections.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace db {

// The header of the full export, in file order.
std::vector<std::string_view> full_export_fields();

// Replaces the file at `path` by the full export, ordered as export_csv orders; returns the
// number of records after the header.
int export_all(const std::filesystem::path& path);

} // namespace db
