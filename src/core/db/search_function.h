// The SQL function behind the customer search.
#pragma once

#include <SQLiteCpp/Database.h>

namespace db {

// Makes search_matches(search, text, ...) known to the connection: 1 when every word of the
// search occurs in one of the texts, compared by search key (core/search_query.h), else 0.
// NULL texts count as empty.
void add_search_function(SQLite::Database& database);

} // namespace db
