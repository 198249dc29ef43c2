// In team mode the changes that the team's server announces reach the windows as this
// program's own do: the team store forgets what it keeps, and the change count grows, so that
// DataChanges tells the pages.
#pragma once

#include <memory>

namespace store {
class DataStore;
} // namespace store

namespace team {
class ChangeListener;
} // namespace team

namespace app {

// A listener for the team store, which it must not outlive; nothing for the local store.
std::unique_ptr<team::ChangeListener> listen_for_team_changes(store::DataStore& store);

} // namespace app
