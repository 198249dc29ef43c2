// A session's end that the store could not write now and keeps until it can: the team server
// was out of reach. The end is safe; the session counts as ended for the caller, who shows the
// text.
#pragma once

#include <stdexcept>

namespace store {

class EndKept : public std::runtime_error {
public:
    EndKept();
};

} // namespace store
