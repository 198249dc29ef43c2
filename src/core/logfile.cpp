#include "core/logfile.h"

#include "core/wall_clock.h"
#include "platform/platform.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

namespace logfile {

namespace {
std::string_view level_name(Level level) {
    switch (level) {
    case Level::Info:
        return "INFO";
    case Level::Warning:
        return "WARNING";
    case Level::Error:
        return "ERROR";
    }
    return "INFO";
}

std::string wall_clockstamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ",%03d", static_cast<int>(millis));
    return wall_clock::format(now, "%Y-%m-%d %H:%M:%S") + fraction;
}

// Appends the text with its line breaks and other control characters written as escapes
// (\n, \r, \t, \x1b, \u2028), so that user text in a message can never begin a
// line that looks like a record of its own.
void append_escaped(std::string& record, std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\n') {
            record += "\\n";
        } else if (byte == '\r') {
            record += "\\r";
        } else if (byte == '\t') {
            record += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            record += escape;
        } else if (text.compare(at, 2, "\xc2\x85") == 0) { // U+0085, next line
            record += "\\u0085";
            ++at;
        } else if (text.compare(at, 3, "\xe2\x80\xa8") == 0 || // U+2028, line separator
                   text.compare(at, 3, "\xe2\x80\xa9") == 0) { // U+2029, paragraph separator
            record += text[at + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            at += 2;
        } else {
            record += text[at];
        }
    }
}

std::unique_ptr<RotatingLog>& program_log() {
    static std::unique_ptr<RotatingLog> log;
    return log;
}

std::optional<time_stamp::Stamp>& attached_at() {
    static std::optional<time_stamp::Stamp> stamp;
    return stamp;
}

void write(Level level, std::string_view message, std::string_view trace) {
    if (auto& log = program_log()) {
        log->write(level, message, trace);
    }
}
} // namespace

std::string format_record(Level level, std::string_view message, std::string_view trace) {
    std::string record = wall_clockstamp();
    record += " [";
    record += level_name(level);
    record += "] ";
    append_escaped(record, message);
    record += "\r\n";
    while (!trace.empty()) {
        const size_t end = trace.find('\n');
        std::string_view line = trace.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        append_escaped(record, line);
        record += "\r\n";
        trace = end == std::string_view::npos ? std::string_view() : trace.substr(end + 1);
    }
    return record;
}

RotatingLog::RotatingLog(std::filesystem::path path, std::uintmax_t max_bytes)
    : path_(std::move(path)), max_bytes_(max_bytes) {
    errno = 0;
    stream_.open(path_, std::ios::binary | std::ios::app);
    if (!stream_) {
        // The stream keeps no reason; the failed open has left it in errno.
        const int reason = errno;
        const std::string what =
            "Logdatei kann nicht geöffnet werden: " + platform::path_to_utf8(path_);
        if (reason != 0) {
            throw std::system_error(reason, std::generic_category(), what);
        }
        throw std::runtime_error(what);
    }
}

void RotatingLog::write(Level level, std::string_view message, std::string_view trace) noexcept {
    try {
        const std::string record = format_record(level, message, trace);
        std::error_code error;
        const auto size = std::filesystem::file_size(path_, error);
        // A record too large for any file goes into an empty one instead of rotating it away.
        if (!error && size > 0 && size + record.size() >= max_bytes_) {
            rotate();
        }
        stream_ << record;
        stream_.flush();
    } catch (...) {
        // A record that cannot be written is lost; logging never stops the program.
    }
}

void RotatingLog::rotate() {
    stream_.close();
    std::error_code ignored;
    auto numbered = [this](int n) {
        auto name = path_;
        name += "." + std::to_string(n);
        return name;
    };
    std::filesystem::remove(numbered(BACKUP_COUNT), ignored);
    for (int n = BACKUP_COUNT - 1; n >= 1; --n) {
        std::filesystem::rename(numbered(n), numbered(n + 1), ignored);
    }
    std::filesystem::rename(path_, numbered(1), ignored);
    stream_.clear();
    stream_.open(path_, std::ios::binary | std::ios::app);
}

void setup(const std::filesystem::path& path) {
    program_log() = std::make_unique<RotatingLog>(path);
    attached_at() = time_stamp::Stamp::now();
}

std::optional<time_stamp::Stamp> setup_time() {
    return attached_at();
}

void info(std::string_view message) {
    write(Level::Info, message, {});
}
void warning(std::string_view message) {
    write(Level::Warning, message, {});
}
void warning_once(std::string_view message) {
    static std::set<std::string, std::less<>> written;
    if (written.insert(std::string(message)).second) {
        warning(message);
    }
}
void error(std::string_view message, std::string_view trace) {
    write(Level::Error, message, trace);
}

} // namespace logfile
