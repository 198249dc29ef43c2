// What the user is told of a failure of the data store or the system: a German sentence that
// says what happened and what to do, with the system's own text after it for support.
#pragma once

#include <exception>
#include <string>

namespace failure_text {

// The German sentence for the common failures of SQLite and of the system (disk full, write
// protection, access denied, a file in use, no database, a damaged database, not found, ...);
// empty for a failure that has none, such as the program's own German messages.
std::string explanation(const std::exception& error);

// "{sentence}\n\nMeldung des Systems: {text}" when there is a sentence, else the failure's
// own text alone.
std::string for_user(const std::exception& error);

} // namespace failure_text
