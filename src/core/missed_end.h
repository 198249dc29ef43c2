// The end proposed for a session whose end was never stored (the program was killed or the
// computer lost power while it ran).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace missed_end {

// The stamp (YYYY-MM-DDTHH:MM:SS) of the last record of the log file and its rotated copies
// that was written at or after `started` and before `until` (the start of the next session;
// nothing: no limit); `started` itself when there is none.
std::string proposed_end(const std::string& started, const std::optional<std::string>& until,
                         const std::filesystem::path& log);

} // namespace missed_end
