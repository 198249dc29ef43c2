// The live database at start-up.
#pragma once

#include <exception>

namespace app {

// Creates the schema where missing. A database too damaged to be opened gets the offer to
// restore the newest backup, and the start goes on with it. (The check of the whole file comes
// with the day's first backup, beside the window.)
// Returns the failure that ends the start, or null.
std::exception_ptr open_database_at_start();

} // namespace app
