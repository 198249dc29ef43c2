// How an import meets the customers already stored, whichever store holds them: a customer of
// the same name and company (case and surrounding blanks aside) is completed, not created
// again, and keeps the connections it has of the same kind and address (case and blanks aside).
#pragma once

#include "core/db/import_store.h"
#include "core/db/row_writer.h"
#include "core/importing/import_form.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace db {

// The stored customers and connections by the keys an import matches them with.
class StoredForImport {
public:
    // Of customers of one key, the first added is the one completed.
    void add_customer(Id id, const std::string& name, const std::string& company);
    void add_connection(Id customer, const std::string& type, const std::string& address);

private:
    using CustomerKey = std::pair<std::string, std::string>;
    using ConnectionKey = std::tuple<Id, std::string, std::string>;
    static CustomerKey customer_key(const std::string& name, const std::string& company);
    static ConnectionKey connection_key(Id customer, const std::string& type,
                                        const std::string& address);

    std::map<CustomerKey, Id> customers_;
    std::set<ConnectionKey> connections_;

    friend ImportOutcome write_form(const importing::Form& form, StoredForImport stored,
                                    RowWriter& writer);
};

// Writes the form through `writer` over the stored rows (none for "immer neu anlegen"): the
// outcome's counts and skips; its backup is the caller's.
ImportOutcome write_form(const importing::Form& form, StoredForImport stored, RowWriter& writer);

} // namespace db
