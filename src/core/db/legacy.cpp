#include "core/db/legacy.h"

#include "core/connectors/connection_kinds.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/sqlite_codes.h"
#include "core/text.h"
#include "core/text_case.h"
#include "platform/platform.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace db {

namespace {

// Far more customers than the old program ever held; a table beyond it is no customer list.
constexpr std::size_t MAX_LEGACY_ROWS = 100'000;
// Far longer than any customer's row of the old program, notes included.
constexpr int MAX_LEGACY_ROW_BYTES = 1'000'000;
// The IDs a takeover's notes name at most.
constexpr std::size_t MAX_NAMED_IDS = 10;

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

[[noreturn]] void refuse(const std::string& found) {
    // Built by appending: GCC 12 warns wrongly (-Wrestrict) on chains of "+" here.
    std::string told = "In dieser Datei ";
    told += found;
    told += "; sie ist keine Kundenliste des alten Wartorium. Es wurde nichts übernommen.";
    throw std::runtime_error(told);
}

// Refuses a `customers` that is a view or a virtual table, which can run without end, and one
// that computes a column read, which can make gigabytes of a small file.
void require_stored_table(SQLite::Database& legacy) {
    SQLite::Statement kind(legacy, "SELECT type, sql LIKE 'CREATE VIRTUAL%' FROM sqlite_master "
                                   "WHERE name = 'customers' COLLATE NOCASE");
    if (kind.executeStep() &&
        (kind.getColumn(0).getString() != "table" || kind.getColumn(1).getInt() != 0)) {
        refuse("ist „customers“ keine Tabelle");
    }
    SQLite::Statement computed(legacy, "SELECT name FROM pragma_table_xinfo('customers') WHERE "
                                       "hidden <> 0 AND lower(name) IN ('name', 'remote_id', "
                                       "'connection_type', 'notes')");
    if (computed.executeStep()) {
        std::string column = "wird die Spalte „";
        column += computed.getColumn(0).getString();
        column += "“ berechnet";
        refuse(column);
    }
}

// Opens the copy so that nothing in it can write or call a function with side effects, and no
// row longer than MAX_LEGACY_ROW_BYTES is read.
SQLite::Database open_for_reading(const std::filesystem::path& file) {
    // Read-write only so that SQLite can roll a journal the old program left back.
    SQLite::Database legacy(platform::path_to_utf8(file), SQLite::OPEN_READWRITE);
    legacy.exec("PRAGMA query_only = ON");
    legacy.exec("PRAGMA trusted_schema = OFF");
    sqlite3_limit(legacy.getHandle(), SQLITE_LIMIT_LENGTH, MAX_LEGACY_ROW_BYTES);
    return legacy;
}

std::vector<LegacyRow> read_legacy_rows(const std::filesystem::path& path) {
    const TemporaryCopy copy(path);
    SQLite::Database legacy = open_for_reading(copy.file());
    require_stored_table(legacy);
    SQLite::Statement query(legacy,
                            "SELECT name, remote_id, connection_type, notes FROM customers");
    std::vector<LegacyRow> rows;
    try {
        while (query.executeStep()) {
            if (rows.size() == MAX_LEGACY_ROWS) {
                refuse("hat die Tabelle „customers“ mehr als 100.000 Zeilen");
            }
            // An integer remote_id reads as its decimal text.
            rows.push_back({optional_text(query, "name"), optional_text(query, "remote_id"),
                            text(query, "connection_type"), text(query, "notes")});
        }
    } catch (const SQLite::Exception& error) {
        if (primary_code(error) != SQLITE_TOOBIG) {
            throw;
        }
        refuse("ist eine Zeile der Tabelle „customers“ länger als 1 MB");
    }
    return rows;
}

// What identifies a taken-over row among the customers: name, connection type and address.
using RowKey = std::tuple<std::string, std::string, std::string>;

std::set<RowKey> connected_customers() {
    return with_database([](SQLite::Database& database) {
        SQLite::Statement query(database,
                                "SELECT cu.name, co.type, co.address FROM customers AS cu "
                                "JOIN connections AS co ON co.customer_id = cu.id");
        std::set<RowKey> keys;
        while (query.executeStep()) {
            keys.emplace(text(query, "name"), text(query, "type"), text(query, "address"));
        }
        return keys;
    });
}

bool is_blank(const std::optional<std::string>& value) {
    return !value || ::text::trimmed(*value).empty();
}

} // namespace

LegacyTakeover import_legacy(const std::filesystem::path& path) {
    const std::vector<LegacyRow> rows = read_legacy_rows(path);
    // Compared with the customers from before, so that equal rows of one file stay apart.
    const std::set<RowKey> taken_over = connected_customers();
    LegacyTakeover takeover;
    for (const LegacyRow& row : rows) {
        CustomerData customer;
        customer.name = is_blank(row.name) ? row.remote_id : row.name;
        customer.notes = row.notes;
        ConnectionData connection;
        connection.type = text_case::to_lower(row.connection_type);
        if (connection.type.empty()) {
            connection.type = connectors::DEFAULT_KIND;
        }
        connection.address = row.remote_id;
        if (customer.name && connection.address &&
            taken_over.contains({*customer.name, connection.type, *connection.address})) {
            ++takeover.already_there;
            continue;
        }
        save_connection(save_customer(customer), connection);
        ++takeover.created;
        if (is_blank(row.name) && row.remote_id) {
            takeover.named_by_id.push_back(*row.remote_id);
        }
    }
    return takeover;
}

std::string takeover_notes(const LegacyTakeover& takeover) {
    std::string notes;
    if (takeover.already_there == 1) {
        notes = "1 Kunde war schon übernommen und wurde nicht noch einmal angelegt.";
    } else if (takeover.already_there > 1) {
        notes = std::to_string(takeover.already_there) +
                " Kunden waren schon übernommen und wurden nicht noch einmal angelegt.";
    }
    if (!takeover.named_by_id.empty()) {
        if (!notes.empty()) {
            notes += ' ';
        }
        notes += "Ohne Namen, nach der Fernwartungs-ID benannt: ";
        const std::size_t shown = std::min(takeover.named_by_id.size(), MAX_NAMED_IDS);
        for (std::size_t index = 0; index < shown; ++index) {
            notes += index > 0 ? ", " : "";
            notes += takeover.named_by_id[index];
        }
        if (takeover.named_by_id.size() > shown) {
            notes += " und " + std::to_string(takeover.named_by_id.size() - shown) + " weitere";
        }
        notes += '.';
    }
    return notes;
}

} // namespace db
