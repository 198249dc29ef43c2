// The data store of this run: the team's server when settings.json names one, else the local
// file.
#pragma once

class QWidget;

namespace app {

// With a member `team`, connects to that server (its password opened by the vault) and makes
// it the store in use. A member or a server that cannot be used is told in a box, and this run
// goes on with the local file.
void choose_store_at_start(QWidget* parent = nullptr);

} // namespace app
