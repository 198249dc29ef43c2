// The customer CSV's records saved as customers and connections, whichever store takes them:
// the part of the CSV import that does not depend on the store.
#pragma once

#include "core/db/csv_format.h"
#include "core/db/row_writer.h"

#include <exception>
#include <filesystem>
#include <vector>

namespace db {

// The file's records, header first; throws before anything is saved when it cannot be read.
std::vector<csv_format::Record> read_customer_csv(const std::filesystem::path& path);

// How a store makes each record's save a step of its own inside the import's transaction.
class RecordSteps {
public:
    virtual ~RecordSteps() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
    // Undoes the step begun; false when the store has undone the whole transaction already.
    virtual bool undo() = 0;
};

// Saves the records after the header, merging records of equal name and company (compared in
// lower case) into one customer; returns the number of customers created. The first record
// that fails is undone alone and ends the import, its failure kept in `failure` for the caller
// to pass on once the records before it are committed.
int save_records(const std::vector<csv_format::Record>& records, RowWriter& writer,
                 RecordSteps& steps, std::exception_ptr& failure);

} // namespace db
