#include "core/missed_end.h"

#include "core/logfile.h"

#include <fstream>
#include <limits>
#include <string_view>

namespace missed_end {

namespace {

// The record's time, when the line begins a record: "YYYY-MM-DD HH:MM:SS,mmm [LEVEL] …". The
// records stand in time order, so of an hour that comes twice the reading not before the
// record ahead counts.
std::optional<time_stamp::Stamp> record_time(std::string_view line, time_stamp::Moment previous) {
    constexpr std::size_t STAMP_LENGTH = 19;
    if (line.size() < STAMP_LENGTH || line[10] != ' ') {
        return std::nullopt;
    }
    return time_stamp::Stamp::read_after(line.substr(0, STAMP_LENGTH), previous);
}

} // namespace

time_stamp::Stamp proposed_end(const time_stamp::Stamp& started,
                               const std::optional<time_stamp::Stamp>& until,
                               const std::filesystem::path& log) {
    time_stamp::Stamp latest = started;
    time_stamp::Moment previous = std::numeric_limits<time_stamp::Moment>::min();
    // The oldest copy first, so that the records come in time order.
    for (int copy = logfile::RotatingLog::BACKUP_COUNT; copy >= 0; --copy) {
        std::filesystem::path file = log;
        if (copy > 0) {
            // Appended in two steps: GCC 12 warns wrongly (-Wrestrict) on "." + text here.
            file += ".";
            file += std::to_string(copy);
        }
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const std::optional<time_stamp::Stamp> stamp = record_time(line, previous);
            if (!stamp) {
                continue;
            }
            previous = stamp->moment();
            if (stamp->moment() > latest.moment() &&
                (!until || stamp->moment() < until->moment())) {
                latest = *stamp;
            }
        }
    }
    return latest;
}

} // namespace missed_end
