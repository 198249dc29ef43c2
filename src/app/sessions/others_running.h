// Who else is connected to a customer in a team: other technicians' running sessions, as the
// timer bar and the detail pane show them, "Läuft: Anna seit 09:12".
#pragma once

#include "core/db/records.h"

#include <QString>
#include <vector>

namespace app {

// How often the windows read them anew, besides after every change of the data.
inline constexpr int OTHERS_RUNNING_MS = 30000;

// The line for the customer's sessions among `running`, several joined by ", "; empty for none.
QString others_running_text(const std::vector<db::Session>& running, db::Id customer);

// The same from the data store in use: empty outside a team, and when they cannot be read (the
// next read tries again).
QString others_running_of(db::Id customer);

} // namespace app
