// The takeover of the predecessor program's customer database "fernliste.db".
#pragma once

#include <filesystem>

namespace db {

// Reads every row of the legacy table `customers` and saves each as a new customer with one
// connection; returns the number of rows taken over. A file without that table or one of its
// columns fails before anything is saved; a failure at a row keeps the rows before it.
int import_legacy(const std::filesystem::path& path);

} // namespace db
