// How the windows tell that the data changed, without the database library.
#pragma once

#include <cstdint>
#include <functional>

namespace db {

// A number that grows whenever the live database's rows may have changed: with every committed
// operation that changed a row and with every restore. Equal numbers mean the same data, so a
// screen filled at one number needs no reload at the same number.
std::uint64_t change_count();
// Counts a change made outside `with_database`, such as a restore or one the team's server
// announced; safe from any thread.
void note_change();
// Calls the hook each time the change count grows; one hook at a time, the next call replaces
// it and an empty one removes it, and once it returns the old hook runs no more. The hook runs
// inside the operation that changed the data, on that operation's thread, so it only takes
// note: it must not throw, nor use the data store, nor set a hook.
void set_change_hook(std::function<void()> hook);

} // namespace db
