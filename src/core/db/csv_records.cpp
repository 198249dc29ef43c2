#include "core/db/csv_records.h"

#include "core/connectors/connection_kinds.h"
#include "core/db/csv.h"
#include "core/db/customers.h"
#include "core/text.h"
#include "core/text_case.h"

#include <array>
#include <map>
#include <optional>
#include <string>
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

// Saves the records of one import through one writer, merging records of equal name and
// company (compared in lower case) into one customer.
class RecordSaver {
public:
    RecordSaver(RowWriter& writer, const std::vector<std::string>& header)
        : header_size_(header.size()), columns_(field_columns(header)), writer_(writer) {}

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
            known = customer_of_key_.emplace(key, writer_.customer(customer)).first;
        }
        const std::string address = value(ADDRESS);
        if (!address.empty()) {
            const std::string type = text_case::to_lower(value(TYPE));
            ConnectionData connection;
            connection.type = type.empty() ? std::string(connectors::DEFAULT_KIND) : type;
            connection.address = address;
            connection.label = value(LABEL);
            writer_.connection(known->second, connection);
        }
    }

    int created() const { return static_cast<int>(customer_of_key_.size()); }

private:
    std::size_t header_size_;
    std::array<std::optional<std::size_t>, CSV_FIELDS.size()> columns_;
    RowWriter& writer_;
    std::map<std::pair<std::string, std::string>, Id> customer_of_key_;
};

} // namespace

std::vector<csv_format::Record> read_customer_csv(const std::filesystem::path& path) {
    const std::string bytes = csv_format::read_file(path);
    const std::string_view text = csv_format::without_bom(bytes);
    csv_format::check_utf8(text);
    return csv_format::parse(text, csv_format::detect_dialect(text));
}

int save_records(const std::vector<csv_format::Record>& records, RowWriter& writer,
                 RecordSteps& steps, std::exception_ptr& failure) {
    RecordSaver saver(writer, records.front().cells);
    for (std::size_t index = 1; index < records.size(); ++index) {
        steps.begin();
        try {
            saver.save(records[index]);
            steps.end();
        } catch (...) {
            if (!steps.undo()) {
                throw;
            }
            failure = std::current_exception();
            break;
        }
    }
    return saver.created();
}

} // namespace db
