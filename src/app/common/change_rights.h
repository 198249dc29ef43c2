// Whether the login may change data: a team's read-only technician sees no change buttons,
// menus or shortcuts, only what reads and connects.
#pragma once

namespace app {

// Asked of the data store in use; a store that cannot tell leaves the changes offered, and
// the store refuses what the login may not do.
bool may_change();

} // namespace app
