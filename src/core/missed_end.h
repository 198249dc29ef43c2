// The end proposed for a session whose end was never stored (the program was killed or the
// computer lost power while it ran).
#pragma once

#include "core/time_stamp.h"

#include <filesystem>
#include <optional>

namespace missed_end {

// The time of the last record of the log file and its rotated copies that was written at or
// after `started` and before `until` (the start of the next session; nothing: no limit);
// `started` itself when there is none.
time_stamp::Stamp proposed_end(const time_stamp::Stamp& started,
                               const std::optional<time_stamp::Stamp>& until,
                               const std::filesystem::path& log);

} // namespace missed_end
