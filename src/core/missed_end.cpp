#include "core/missed_end.h"

#include "core/logfile.h"

#include <cctype>
#include <fstream>

namespace missed_end {

namespace {

// The record's time as a stored stamp, when the line begins a record.
std::optional<std::string> record_stamp(const std::string& line) {
    // "YYYY-MM-DD HH:MM:SS,mmm [LEVEL] …"
    constexpr std::size_t STAMP_LENGTH = 19;
    if (line.size() < STAMP_LENGTH || line[4] != '-' || line[7] != '-' || line[10] != ' ' ||
        line[13] != ':' || line[16] != ':') {
        return std::nullopt;
    }
    for (std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (!std::isdigit(static_cast<unsigned char>(line[at]))) {
            return std::nullopt;
        }
    }
    std::string stamp = line.substr(0, STAMP_LENGTH);
    stamp[10] = 'T';
    return stamp;
}

} // namespace

std::string proposed_end(const std::string& started, const std::optional<std::string>& until,
                         const std::filesystem::path& log) {
    std::string latest = started;
    for (int copy = 0; copy <= logfile::RotatingLog::BACKUP_COUNT; ++copy) {
        std::filesystem::path file = log;
        if (copy > 0) {
            // Appended in two steps: GCC 12 warns wrongly (-Wrestrict) on "." + text here.
            file += ".";
            file += std::to_string(copy);
        }
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const std::optional<std::string> stamp = record_stamp(line);
            if (stamp && *stamp > latest && (!until || *stamp < *until)) {
                latest = *stamp;
            }
        }
    }
    return latest;
}

} // namespace missed_end
