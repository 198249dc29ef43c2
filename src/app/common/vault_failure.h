// What the user reads when a stored password cannot be opened.
#pragma once

#include <QString>

namespace platform {
class OsError;
}

namespace app {

// The sentence for a password made under another account; for a lost vault key outside
// Windows also the system's text, which says how to bring it back.
QString undecryptable_text(const platform::OsError& error);
// The same for the team server's password, with where to type it anew.
QString undecryptable_team_password(const platform::OsError& error);

} // namespace app
