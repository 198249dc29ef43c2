#include "core/db/csv.h"

#include "core/atomic_file.h"
#include "core/db/csv_format.h"
#include "core/db/customers.h"
#include "core/session_billing.h"
#include "core/text.h"
#include "core/text_case.h"
#include "core/time_stamp.h"
#include "platform/platform.h"

#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace db {

namespace {

constexpr char DELIMITER = ';';
constexpr std::string_view SESSION_HEADER[] = {
    "Datum", "Start", "Ende", "Minuten", "Kunde", "Firma", "Verbindung", "Notiz",
};

constexpr std::string_view INVOICE_HEADER[] = {
    "Datum", "Start",      "Ende",  "Minuten",     "Verrechenbar", "Stunden", "Kunde",
    "Firma", "Verbindung", "Notiz", "Stundensatz", "Betrag",       "Währung",
};

enum Field { NAME, COMPANY, PHONE, EMAIL, TAGS, NOTES, FAVORITE, TYPE, ADDRESS, LABEL };

// The text of a CSV file, record by record: the byte-order mark, then the records.
class CsvText {
public:
    CsvText() { text_ += csv_format::BOM; }

    void write(const std::vector<std::string>& cells) {
        csv_format::append_record(text_, cells, DELIMITER);
    }

    // Replaces the file at `path` by the complete text; a failure leaves it as it was.
    void save(const std::filesystem::path& path) const { atomic_file::write(path, text_); }

private:
    std::string text_;
};

std::string read_bytes(const std::filesystem::path& path) {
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

bool is_favorite_mark(const std::string& value) {
    return value == "1" || value == "ja" || value == "true" || value == "x";
}

// The columns of the customer fields in a header, by their trimmed, lower-cased names; of
// equal names the last one counts.
std::array<std::optional<std::size_t>, CSV_FIELDS.size()>
field_columns(const std::vector<std::string>& header) {
    std::array<std::optional<std::size_t>, CSV_FIELDS.size()> columns;
    for (std::size_t column = 0; column < header.size(); ++column) {
        const std::string name = text_case::to_lower(text::trimmed(header[column]));
        for (std::size_t field = 0; field < CSV_FIELDS.size(); ++field) {
            if (name == CSV_FIELDS[field]) {
                columns[field] = column;
            }
        }
    }
    return columns;
}

// The start as the date "DD.MM.YYYY" and the time "HH:MM"; a text that is no stamp as itself
// and no time.
struct StartCells {
    std::string date;
    std::string time;
};

StartCells start_cells(const Session& session) {
    const std::optional<time_stamp::Stamp> start =
        time_stamp::Stamp::read(session.started, session.started_offset);
    if (!start) {
        return {session.started, ""};
    }
    return {start->date_text(), start->time_text()};
}

// The end's time "HH:MM", a text that is no stamp as itself; empty while the session runs.
std::string end_cell(const Session& session) {
    if (!session.ended) {
        return "";
    }
    const std::optional<time_stamp::Stamp> end =
        time_stamp::Stamp::read(*session.ended, session.ended_offset);
    return end ? end->time_text() : *session.ended;
}

// The session's minutes, or that its time is unreadable.
std::string minutes_cell(const Session& session) {
    return session.time_unreadable ? UNREADABLE_TIME : std::to_string(session.minutes);
}

// Saves the records of one import on one open connection, merging records of equal name and
// company (compared in lower case) into one customer.
class RecordSaver {
public:
    RecordSaver(SQLite::Database& database, const std::vector<std::string>& header)
        : header_size_(header.size()), columns_(field_columns(header)), inserter_(database) {}

    void save(const csv_format::Record& record) {
        if (record.cells.size() > header_size_) {
            throw csv_format::FormatError(
                "Zeile " + std::to_string(record.line) + " hat " +
                std::to_string(record.cells.size()) + " Zellen, die Kopfzeile nur " +
                std::to_string(header_size_) +
                ". Der Import endet hier; die Kunden der Zeilen davor sind gespeichert.");
        }
        const auto value = [&](Field field) {
            const std::optional<std::size_t> column = columns_[field];
            return column && *column < record.cells.size()
                       ? std::string(text::trimmed(record.cells[*column]))
                       : std::string();
        };
        const std::string name = value(NAME);
        if (name.empty()) {
            return;
        }
        const std::string company = value(COMPANY);
        const auto key = std::make_pair(text_case::to_lower(name), text_case::to_lower(company));
        auto known = customer_of_key_.find(key);
        if (known == customer_of_key_.end()) {
            CustomerData customer;
            customer.name = name;
            customer.company = company;
            customer.phone = value(PHONE);
            customer.email = value(EMAIL);
            customer.tags = value(TAGS);
            customer.notes = value(NOTES);
            customer.favorite = is_favorite_mark(value(FAVORITE)) ? 1 : 0;
            known = customer_of_key_.emplace(key, inserter_.customer(customer)).first;
        }
        const std::string address = value(ADDRESS);
        if (!address.empty()) {
            const std::string type = text_case::to_lower(value(TYPE));
            ConnectionData connection;
            connection.type = type.empty() ? "anydesk" : type;
            connection.address = address;
            connection.label = value(LABEL);
            inserter_.connection(known->second, connection);
        }
    }

    int created() const { return static_cast<int>(customer_of_key_.size()); }

private:
    std::size_t header_size_;
    std::array<std::optional<std::size_t>, CSV_FIELDS.size()> columns_;
    Inserter inserter_;
    std::map<std::pair<std::string, std::string>, Id> customer_of_key_;
};

} // namespace

int export_csv(const std::filesystem::path& path) {
    CsvText file;
    const int written = with_database([&](SQLite::Database& database) {
        file.write({CSV_FIELDS.begin(), CSV_FIELDS.end()});
        SQLite::Statement query(
            database, "SELECT cu.name, cu.company, cu.phone, cu.email, cu.tags, cu.notes, "
                      "cu.favorite, co.type, co.address, co.label "
                      "FROM customers AS cu LEFT JOIN connections AS co ON co.customer_id = cu.id "
                      "ORDER BY cu.name COLLATE NOCASE, cu.id, co.id");
        int records = 0;
        std::vector<std::string> cells(CSV_FIELDS.size());
        while (query.executeStep()) {
            for (std::size_t column = 0; column < cells.size(); ++column) {
                const SQLite::Column value = query.getColumn(static_cast<int>(column));
                cells[column] = value.isNull() ? std::string() : value.getString();
            }
            file.write(cells);
            ++records;
        }
        return records;
    });
    file.save(path);
    return written;
}

int import_csv(const std::filesystem::path& path) {
    const std::string bytes = read_bytes(path);
    const std::string_view text = csv_format::without_bom(bytes);
    csv_format::check_utf8(text);
    const std::vector<csv_format::Record> records =
        csv_format::parse(text, csv_format::detect_dialect(text));

    // One transaction with a savepoint per record: a failing record is undone alone, the
    // records before it are committed, and then the failure passes on.
    std::exception_ptr failure;
    const int created = with_database([&](SQLite::Database& database) {
        RecordSaver saver(database, records.front().cells);
        SQLite::Statement begin_record(database, "SAVEPOINT csv_record");
        SQLite::Statement end_record(database, "RELEASE csv_record");
        for (std::size_t index = 1; index < records.size(); ++index) {
            begin_record.reset();
            begin_record.exec();
            try {
                saver.save(records[index]);
                end_record.reset();
                end_record.exec();
            } catch (...) {
                // After some errors (a full disk, say) SQLite has rolled back the whole
                // transaction already; then no savepoint is left and nothing can be committed.
                if (sqlite3_get_autocommit(database.getHandle()) != 0) {
                    throw;
                }
                failure = std::current_exception();
                database.exec("ROLLBACK TO csv_record");
                database.exec("RELEASE csv_record");
                break;
            }
        }
        return saver.created();
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    return created;
}

void export_sessions_csv(const std::vector<Session>& rows, const std::filesystem::path& path) {
    CsvText file;
    file.write({std::begin(SESSION_HEADER), std::end(SESSION_HEADER)});
    for (const Session& session : rows) {
        const StartCells start = start_cells(session);
        file.write({start.date, start.time, end_cell(session), minutes_cell(session),
                    session.customer, session.company, session.conn_type, session.note});
    }
    file.save(path);
}

void export_invoice_csv(const std::vector<Session>& rows, const billing::Settings& settings,
                        const std::filesystem::path& path) {
    CsvText file;
    file.write({std::begin(INVOICE_HEADER), std::end(INVOICE_HEADER)});
    for (const Session& session : rows) {
        const StartCells start = start_cells(session);
        const billing::Billed billed = billing::bill(session, settings);
        file.write({start.date, start.time, end_cell(session), minutes_cell(session),
                    session.time_unreadable ? UNREADABLE_TIME : std::to_string(billed.minutes),
                    session.time_unreadable ? "" : billing::format_hours(billed.hours),
                    session.customer, session.company, session.conn_type, session.note,
                    billed.rate ? billing::format_cents(*billed.rate) : "",
                    billed.amount ? billing::format_cents(*billed.amount) : "",
                    billed.amount ? settings.currency : ""});
    }
    file.save(path);
}

} // namespace db
