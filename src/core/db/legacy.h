// The takeover of the predecessor program's customer database "fernliste.db".
#pragma once

#include <filesystem>

namespace db {

// Reads every row of the legacy table `customers` and saves each as a new customer with one
// connection; returns the number of rows taken over. The file is read from a temporary copy,
// so that a journal the old program left behind is rolled back there and the original stays
// untouched. A file without that table or one of its columns, a `customers` that is no real
// table, or one of more than 100,000 rows fails before anything is saved; a failure at a row
// keeps the rows before it.
int import_legacy(const std::filesystem::path& path);

} // namespace db
