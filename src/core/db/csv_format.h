// A small CSV reader and writer: double quotes, doubled inside a quoted cell, line breaks
// inside quoted cells, UTF-8 with byte-order mark, CR LF records; and the detection of the
// delimiter of a file written by hand or by a spreadsheet program.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace csv_format {

inline constexpr std::string_view BOM = "\xEF\xBB\xBF";
inline constexpr std::string_view DELIMITERS = ";,\t";
// The share of the file that the delimiter is detected from, in characters.
inline constexpr std::size_t SAMPLE_CHARS = 4096;

// A file that cannot be read as CSV; the message says why, in words for the user.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Dialect {
    char delimiter = ';';
    // Spaces right after a delimiter are dropped, so that a quote after them opens a quoted cell.
    bool skip_initial_space = false;
};

struct Record {
    std::vector<std::string> cells;
    std::size_t line = 0; // the line of the file the record starts on, from 1
};

// Appends one record with CR LF. A cell is quoted only when it holds the delimiter, a quote,
// CR or LF; a record of one empty cell is written as "" so that it is no blank line. A cell
// that begins (after any apostrophes) with "=", "+", "-", "@", tab or CR is written quoted
// behind an apostrophe, so that a spreadsheet shows it as text and computes nothing.
void append_record(std::string& out, const std::vector<std::string>& cells, char delimiter);

// A CSV file as the exports write it, record by record: the byte-order mark, then the records
// with ";" between cells. The text goes into the new file in pieces as it is made, so a long
// list is never held as one text.
class Writer {
public:
    void write(const std::vector<std::string>& cells);

private:
    friend void save(const std::filesystem::path& path,
                     const std::function<void(Writer& file)>& records);
    explicit Writer(std::filesystem::path file);
    // Hands what is waiting to the file.
    void flush();

    std::filesystem::path file_;
    std::string pending_;
};

// Replaces the file at `path` by the CSV file of the records that `records` writes; the file is
// replaced only once complete, and a failure leaves it as it was.
void save(const std::filesystem::path& path, const std::function<void(Writer& file)>& records);

// The bytes of a file to be read; a file that cannot be opened or read fails with its path.
std::string read_file(const std::filesystem::path& path);

// The text without a leading byte-order mark.
std::string_view without_bom(std::string_view text);

// Throws FormatError unless the text is valid UTF-8 without NUL characters (a UTF-16 file
// has either a byte-order mark that is invalid UTF-8 or NUL bytes).
void check_utf8(std::string_view text);

// Detects the dialect from the first SAMPLE_CHARS characters of valid UTF-8 text: the
// delimiter among ";", "," and tab that splits the first record into the most cells that the
// other records agree with. Throws FormatError when no delimiter splits the first record.
Dialect detect_dialect(std::string_view text);

// All records of the text; blank lines are skipped. The apostrophe that append_record puts
// before a formula-like cell is dropped again. Throws FormatError for a quoted cell that is
// never closed.
std::vector<Record> parse(std::string_view text, const Dialect& dialect);

} // namespace csv_format
