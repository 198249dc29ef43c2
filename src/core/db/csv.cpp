#include "core/db/csv.h"

#include "core/db/csv_format.h"
#include "core/db/csv_records.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/text.h"
#include "core/text_case.h"

#include <algorithm>
#include <exception>
#include <sqlite3.h>

namespace db {

namespace {

class Savepoints final : public RecordSteps {
public:
    explicit Savepoints(SQLite::Database& database)
        : database_(database), begin_(database, "SAVEPOINT csv_record"),
          end_(database, "RELEASE csv_record") {}

    void begin() override {
        begin_.reset();
        begin_.exec();
    }
    void end() override {
        end_.reset();
        end_.exec();
    }
    bool undo() override {
        // After some errors (a full disk, say) SQLite has rolled back the whole transaction
        // already; then no savepoint is left and nothing can be committed.
        if (sqlite3_get_autocommit(database_.getHandle()) != 0) {
            return false;
        }
        database_.exec("ROLLBACK TO csv_record");
        database_.exec("RELEASE csv_record");
        return true;
    }

private:
    SQLite::Database& database_;
    SQLite::Statement begin_;
    SQLite::Statement end_;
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
    const std::vector<csv_format::Record> records = read_customer_csv(path);
    // One transaction with a savepoint per record: a failing record is undone alone, the
    // records before it are committed, and then the failure passes on.
    std::exception_ptr failure;
    const int created = with_database([&](SQLite::Database& database) {
        Inserter inserter(database);
        Savepoints steps(database);
        return save_records(records, inserter, steps, failure);
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    return created;
}

} // namespace db
