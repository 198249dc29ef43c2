#include "core/db/legacy.h"

#include "core/db/customers.h"
#include "core/text_case.h"
#include "platform/platform.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace db {

namespace {

// Far more customers than the old program ever held; a table beyond it is no customer list.
constexpr std::size_t MAX_LEGACY_ROWS = 100'000;

struct LegacyRow {
    std::optional<std::string> name;
    std::optional<std::string> remote_id;
    std::string connection_type;
    std::string notes;
};

// A copy of the legacy file, with the journal or write-ahead log the old program may have left,
// in a temporary folder of its own that goes with the object. Reading the copy lets SQLite
// finish what the old program left unfinished without touching the original.
class TemporaryCopy {
public:
    explicit TemporaryCopy(const std::filesystem::path& original) {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("wartorium-legacy-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        file_ = folder_ / "fernliste.db";
        try {
            std::filesystem::copy_file(original, file_);
            for (const char* companion : {"-journal", "-wal"}) {
                std::filesystem::path from = original;
                from += companion;
                std::filesystem::path to = file_;
                to += companion;
                if (std::filesystem::exists(from)) {
                    std::filesystem::copy_file(from, to);
                }
            }
        } catch (...) {
            remove_folder();
            throw;
        }
    }
    ~TemporaryCopy() { remove_folder(); }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    const std::filesystem::path& file() const { return file_; }

private:
    void remove_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

// Refuses a `customers` that is a view: a view can run without end.
void require_real_table(SQLite::Database& legacy) {
    SQLite::Statement kind(legacy, "SELECT type FROM sqlite_master WHERE name = 'customers' "
                                   "COLLATE NOCASE");
    if (kind.executeStep() && kind.getColumn(0).getString() != "table") {
        throw std::runtime_error("In dieser Datei ist „customers“ keine Tabelle; sie ist keine "
                                 "Kundenliste des alten Wartorium. Es wurde nichts übernommen.");
    }
}

std::vector<LegacyRow> read_legacy_rows(const std::filesystem::path& path) {
    const TemporaryCopy copy(path);
    SQLite::Database legacy(platform::path_to_utf8(copy.file()), SQLite::OPEN_READWRITE);
    require_real_table(legacy);
    SQLite::Statement query(legacy,
                            "SELECT name, remote_id, connection_type, notes FROM customers");
    std::vector<LegacyRow> rows;
    while (query.executeStep()) {
        if (rows.size() == MAX_LEGACY_ROWS) {
            throw std::runtime_error("Die Tabelle „customers“ hat mehr als 100.000 Zeilen; das "
                                     "ist keine Kundenliste des alten Wartorium. Es wurde nichts "
                                     "übernommen.");
        }
        // An integer remote_id reads as its decimal text.
        rows.push_back({optional_text(query, "name"), optional_text(query, "remote_id"),
                        text(query, "connection_type"), text(query, "notes")});
    }
    return rows;
}

} // namespace

int import_legacy(const std::filesystem::path& path) {
    int count = 0;
    for (const LegacyRow& row : read_legacy_rows(path)) {
        CustomerData customer;
        customer.name = row.name;
        customer.notes = row.notes;
        const Id cid = save_customer(customer);
        ConnectionData connection;
        connection.type = text_case::to_lower(row.connection_type);
        if (connection.type.empty()) {
            connection.type = "anydesk";
        }
        connection.address = row.remote_id;
        save_connection(cid, connection);
        ++count;
    }
    return count;
}

} // namespace db
