// The live database at start-up.
#pragma once

#include <exception>

namespace app {

// Creates the schema where missing. A database too damaged to be opened gets the offer to
// restore the newest backup, and the start goes on with it. Before the day's first backup the
// database is checked too: a damaged one is not backed up, and its user gets the same offer.
// Returns the failure that ends the start, or null.
std::exception_ptr open_database_at_start();

} // namespace app
