#include "core/db/csv.h"

#include "core/connectors/connection_kinds.h"
#include "core/db/csv_format.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/text.h"
#include "core/text_case.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace db {

namespace {

enum Field { NAME, COMPANY, PHONE, EMAIL, TAGS, NOTES, FAVORITE, TYPE, ADDRESS, LABEL };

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
            connection.type = type.empty() ? std::string(connectors::DEFAULT_KIND) : type;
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
    int records = 0;
    // Written while the rows are read, so the text of a large address book is never held whole.
    csv_format::save(path, [&records](csv_format::Writer& file) {
        records = with_database([&file](SQLite::Database& database) {
            file.write({CSV_FIELDS.begin(), CSV_FIELDS.end()});
            SQLite::Statement query(
                database,
                "SELECT cu.name, cu.company, cu.phone, cu.email, cu.tags, cu.notes, "
                "cu.favorite, co.type, co.address, co.label "
                "FROM customers AS cu LEFT JOIN connections AS co ON co.customer_id = cu.id "
                "ORDER BY cu.name COLLATE NOCASE, cu.id, co.id");
            int written = 0;
            std::vector<std::string> cells(CSV_FIELDS.size());
            while (query.executeStep()) {
                for (std::size_t column = 0; column < cells.size(); ++column) {
                    const SQLite::Column value = query.getColumn(static_cast<int>(column));
                    cells[column] = value.isNull() ? std::string() : value.getString();
                }
                file.write(cells);
                ++written;
            }
            return written;
        });
    });
    return records;
}

bool is_own_layout(std::string_view bytes) {
    const std::string_view text = csv_format::without_bom(bytes);
    std::vector<csv_format::Record> records;
    try {
        csv_format::check_utf8(text);
    } catch (const csv_format::FormatError&) {
        return false;
    }
    try {
        records = csv_format::parse(text, csv_format::detect_dialect(text));
    } catch (const csv_format::FormatError&) {
        return true;
    }
    return std::all_of(
        records.front().cells.begin(), records.front().cells.end(), [](const std::string& cell) {
            const std::string name = text_case::to_lower(text::trimmed(cell));
            return std::find(CSV_FIELDS.begin(), CSV_FIELDS.end(), name) != CSV_FIELDS.end();
        });
}

int import_csv(const std::filesystem::path& path) {
    const std::string bytes = csv_format::read_file(path);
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

} // namespace db
