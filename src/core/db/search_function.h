// The SQL functions behind the customer search.
#pragma once

#include <SQLiteCpp/Database.h>

namespace db {

// Makes two functions known to the connection. search_matches(search, text, ...): 1 when every
// word of the search occurs in one of the texts, compared by search key (core/search_query.h),
// else 0; NULL texts count as empty. The aggregate connection_search_text(address, label): the
// group's addresses without their blanks and its labels, one line each; NULL for no rows.
void add_search_functions(SQLite::Database& database);

} // namespace db
