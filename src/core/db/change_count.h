// How the windows tell that the data changed, without the database library.
#pragma once

#include <cstdint>

namespace db {

// A number that grows whenever the live database's rows may have changed: with every committed
// operation that changed a row and with every restore. Equal numbers mean the same data, so a
// screen filled at one number needs no reload at the same number.
std::uint64_t change_count();
// Counts a change made outside `connect`, such as a restore.
void note_change();

} // namespace db
