// A key sequence as the system takes it for the whole desktop: one combination of Ctrl, Alt or
// the Windows key (Shift may come with them) and a letter, a digit, a function key, the space
// bar or a key of the navigation block.
#pragma once

#include "platform/platform.h"

#include <QKeySequence>
#include <optional>

namespace app {

// Nothing for any other sequence: none, several combinations, a key alone or with Shift only
// (it would take that key from every program), a key of the number block.
std::optional<platform::Hotkey> to_hotkey(const QKeySequence& keys);

} // namespace app
