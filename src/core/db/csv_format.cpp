#include "core/db/csv_format.h"

#include "core/atomic_file.h"
#include "core/utf8.h"
#include "platform/platform.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace csv_format {

namespace {

constexpr char EXPORT_DELIMITER = ';';
// How much text waits before it goes to the file.
constexpr std::size_t WRITE_PIECE_BYTES = 1 << 20;
constexpr char QUOTE = '"';
constexpr char TEXT_MARK = '\'';
// The first characters that make a spreadsheet compute a cell or take it apart.
constexpr std::string_view FORMULA_STARTS = "=+-@\t\r";

// Whether a spreadsheet would compute the cell: it begins, after any text marks, with a
// formula start. Text marks before it belong to the value and are kept.
bool looks_like_formula(std::string_view cell) {
    const std::size_t start = cell.find_first_not_of(TEXT_MARK);
    return start != std::string_view::npos &&
           FORMULA_STARTS.find(cell[start]) != std::string_view::npos;
}

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The first `count` characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!is_continuation(static_cast<unsigned char>(text[at])) && chars++ == count) {
            return text.substr(0, at);
        }
    }
    return text;
}

// Reads the records of a text one after another, the parser's and the detection's only
// notion of CSV.
class Scanner {
public:
    Scanner(std::string_view text, Dialect dialect) : text_(text), dialect_(dialect) {}

    // Reads the next record; false when the text holds no further record.
    bool next(Record& record) {
        record.cells.clear();
        while (at_ < text_.size() && is_line_end(text_[at_])) {
            skip_line_end();
        }
        if (at_ == text_.size()) {
            return false;
        }
        record.line = line_;
        enum class State { CellStart, Plain, Quoted, QuoteInQuoted };
        State state = State::CellStart;
        std::string cell;
        bool quoted = false;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            switch (state) {
            case State::CellStart:
                if (c == QUOTE) {
                    state = State::Quoted;
                    quoted = true;
                    ++at_;
                } else if (c == ' ' && dialect_.skip_initial_space) {
                    ++at_;
                } else {
                    state = State::Plain;
                }
                break;
            case State::Plain:
                if (c == dialect_.delimiter) {
                    count_delimiter();
                    push_cell(record, cell, quoted);
                    cell.clear();
                    quoted = false;
                    state = State::CellStart;
                    ++at_;
                } else if (is_line_end(c)) {
                    push_cell(record, cell, quoted);
                    skip_line_end();
                    return true;
                } else {
                    cell += c;
                    ++at_;
                }
                break;
            case State::Quoted:
                if (c == QUOTE) {
                    state = State::QuoteInQuoted;
                } else {
                    if (c == '\n' || (c == '\r' && next_char() != '\n')) {
                        ++line_;
                    }
                    cell += c;
                }
                ++at_;
                break;
            case State::QuoteInQuoted:
                if (c == QUOTE) {
                    cell += QUOTE;
                    state = State::Quoted;
                    ++at_;
                } else {
                    // A delimiter or line end closes the cell; anything else is kept as
                    // text, as spreadsheet programs do.
                    state = State::Plain;
                }
                break;
            }
        }
        ended_in_quote_ = state == State::Quoted;
        push_cell(record, cell, quoted);
        return true;
    }

    // Whether the text ended inside a quoted cell.
    bool ended_in_quote() const { return ended_in_quote_; }
    // Whether delimiters were read and every one of them was followed by a space.
    bool spaces_after_delimiters() const {
        return delimiters_ > 0 && delimiters_before_space_ == delimiters_;
    }

private:
    // A quoted cell that begins with a text mark before a formula start was written so by
    // append_record: the mark goes again.
    static void push_cell(Record& record, std::string& cell, bool quoted) {
        if (quoted && cell.starts_with(TEXT_MARK) && looks_like_formula(cell)) {
            cell.erase(0, 1);
        }
        record.cells.push_back(std::move(cell));
    }

    char next_char() const { return at_ + 1 < text_.size() ? text_[at_ + 1] : '\0'; }

    void skip_line_end() {
        if (text_[at_] == '\r' && next_char() == '\n') {
            ++at_;
        }
        ++at_;
        ++line_;
    }

    void count_delimiter() {
        ++delimiters_;
        if (next_char() == ' ') {
            ++delimiters_before_space_;
        }
    }

    std::string_view text_;
    Dialect dialect_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    bool ended_in_quote_ = false;
    std::size_t delimiters_ = 0;
    std::size_t delimiters_before_space_ = 0;
};

// How well one delimiter splits the sample: the number of cells of the first record and how
// many records have that number.
struct Fit {
    Dialect dialect;
    std::size_t columns = 0;
    std::size_t agreeing = 0;
    std::size_t records = 0;

    bool better_than(const Fit& other) const {
        const std::size_t share = agreeing * other.records;
        const std::size_t other_share = other.agreeing * records;
        if (share != other_share) {
            return share > other_share;
        }
        return columns > other.columns;
    }
};

std::optional<Fit> fit(std::string_view sample, bool cut_off, char delimiter) {
    // Spaces after a delimiter are skipped while counting, so that a quoted cell behind them
    // is seen as one.
    Scanner scanner(sample, {delimiter, true});
    std::vector<std::size_t> counts;
    Record record;
    while (scanner.next(record)) {
        counts.push_back(record.cells.size());
    }
    if (cut_off && counts.size() > 1) {
        counts.pop_back(); // the sample ends somewhere inside it
    }
    if (counts.empty() || counts.front() < 2) {
        return std::nullopt;
    }
    Fit result;
    result.dialect = {delimiter, scanner.spaces_after_delimiters()};
    result.columns = counts.front();
    result.agreeing =
        static_cast<std::size_t>(std::count(counts.begin(), counts.end(), counts.front()));
    result.records = counts.size();
    return result;
}

} // namespace

void append_record(std::string& out, const std::vector<std::string>& cells, char delimiter) {
    const char special[] = {delimiter, QUOTE, '\r', '\n'};
    const std::string_view needs_quotes(special, sizeof special);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out += delimiter;
        }
        const std::string& cell = cells[i];
        const bool formula = looks_like_formula(cell);
        if (!formula && cell.find_first_of(needs_quotes) == std::string::npos &&
            !(cells.size() == 1 && cell.empty())) {
            out += cell;
            continue;
        }
        out += QUOTE;
        if (formula) {
            out += TEXT_MARK; // shown as text, not computed
        }
        for (char c : cell) {
            if (c == QUOTE) {
                out += QUOTE;
            }
            out += c;
        }
        out += QUOTE;
    }
    out += "\r\n";
}

Writer::Writer(std::filesystem::path file) : file_(std::move(file)), pending_(BOM) {}

void Writer::write(const std::vector<std::string>& cells) {
    append_record(pending_, cells, EXPORT_DELIMITER);
    if (pending_.size() >= WRITE_PIECE_BYTES) {
        flush();
    }
}

void Writer::flush() {
    platform::append_to_file(file_, pending_);
    pending_.clear();
}

void save(const std::filesystem::path& path, const std::function<void(Writer& file)>& records) {
    atomic_file::replace(path, [&records](const std::filesystem::path& temporary) {
        Writer file(temporary);
        records(file);
        file.flush();
    });
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Datei kann nicht geöffnet werden: " +
                                 platform::path_to_utf8(path));
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        throw std::runtime_error("Datei kann nicht gelesen werden: " +
                                 platform::path_to_utf8(path));
    }
    return std::move(bytes).str();
}

std::string_view without_bom(std::string_view text) {
    if (text.substr(0, BOM.size()) == BOM) {
        text.remove_prefix(BOM.size());
    }
    return text;
}

void check_utf8(std::string_view text) {
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        throw FormatError("Die Datei ist in UTF-16 gespeichert; gelesen wird nur UTF-8.");
    }
    std::size_t line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\0') {
            throw FormatError("Zeile " + std::to_string(line) +
                              " enthält ein Nullbyte: die Datei ist keine UTF-8-Textdatei "
                              "(vielleicht UTF-16).");
        }
        const std::size_t length = utf8::sequence_length(text, at);
        if (length == 0) {
            throw FormatError("Zeile " + std::to_string(line) +
                              " ist kein gültiges UTF-8: die Datei ist in einer anderen "
                              "Kodierung gespeichert (etwa Windows-1252). Bitte als "
                              "„CSV UTF-8“ speichern.");
        }
        if (c == '\n' || (c == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
            ++line;
        }
        at += length;
    }
}

Dialect detect_dialect(std::string_view text) {
    if (text.find_first_not_of("\r\n") == std::string_view::npos) {
        throw FormatError("Die Datei ist leer.");
    }
    const std::string_view sample = first_chars(text, SAMPLE_CHARS);
    const bool cut_off = sample.size() < text.size();
    std::optional<Fit> best;
    for (char delimiter : DELIMITERS) {
        std::optional<Fit> candidate = fit(sample, cut_off, delimiter);
        if (candidate && (!best || candidate->better_than(*best))) {
            best = candidate;
        }
    }
    if (!best) {
        throw FormatError("Kein Trennzeichen erkennbar: die erste Zeile muss mindestens zwei "
                          "Spalten haben, getrennt durch „;“, „,“ oder Tabulator.");
    }
    return best->dialect;
}

std::vector<Record> parse(std::string_view text, const Dialect& dialect) {
    Scanner scanner(text, dialect);
    std::vector<Record> records;
    Record record;
    while (scanner.next(record)) {
        records.push_back(std::move(record));
    }
    if (scanner.ended_in_quote()) {
        throw FormatError("Zeile " + std::to_string(records.back().line) +
                          ": ein Anführungszeichen wird nicht geschlossen.");
    }
    return records;
}

} // namespace csv_format
