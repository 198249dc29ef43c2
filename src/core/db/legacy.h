// The takeover of the predecessor program's customer database "fernliste.db".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace db {

// What a takeover did.
struct LegacyTakeover {
    // Customers created, one per legacy row.
    int created = 0;
    // Rows whose customer an earlier takeover created already (same name, type and ID).
    int already_there = 0;
    // The IDs that rows without a name were named after.
    std::vector<std::string> named_by_id;
};

// Reads every row of the legacy table `customers` and saves each as a new customer with one
// connection, apart from the rows an earlier takeover brought already; a row without a name
// takes its remote ID as the name. The file is read from a temporary copy, so that a journal
// the old program left behind is rolled back there and the original stays untouched; nothing in
// the file is run or written. A file without that table or one of its columns, a `customers`
// that is no real table or computes one of the columns read, one of more than 100,000 rows or a
// row longer than 1 MB fails before anything is saved; a failure at a row keeps the rows before
// it.
LegacyTakeover import_legacy(const std::filesystem::path& path);

// What the user learns of a takeover beyond the count of customers, in German sentences;
// empty when there is nothing more to say.
std::string takeover_notes(const LegacyTakeover& takeover);

} // namespace db
