// The program's log: one UTF-8 text file with CR LF lines, rotated by size into .1 to .3.
#pragma once

#include "core/time_stamp.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace logfile {

enum class Level { Info, Warning, Error };

class RotatingLog {
public:
    static constexpr std::uintmax_t DEFAULT_MAX_BYTES = 1'000'000;
    static constexpr int BACKUP_COUNT = 3;

    explicit RotatingLog(std::filesystem::path path, std::uintmax_t max_bytes = DEFAULT_MAX_BYTES);

    // Writes one record; the trace, if any, follows on its own lines. Never throws:
    // a record that cannot be written is lost.
    void write(Level level, std::string_view message, std::string_view trace = {}) noexcept;

private:
    void rotate();

    std::filesystem::path path_;
    std::uintmax_t max_bytes_;
    std::ofstream stream_;
};

// One record as it stands in the file: "YYYY-MM-DD HH:MM:SS,mmm [LEVEL] message" and CR LF,
// then each line of the trace. Line breaks and other control characters inside the message and
// inside a trace line are escaped, so that each stays one line.
std::string format_record(Level level, std::string_view message, std::string_view trace);

// Attaches the program's log to the file; opens it for appending. Throws when it cannot.
void setup(const std::filesystem::path& path);
// When this run attached its log: every record of this run is of then or later. Nothing before
// `setup`.
std::optional<time_stamp::Stamp> setup_time();

void info(std::string_view message);
void warning(std::string_view message);
// A warning about a stored value that is read again and again: written the first time this run
// meets that message only.
void warning_once(std::string_view message);
void error(std::string_view message, std::string_view trace = {});

} // namespace logfile
