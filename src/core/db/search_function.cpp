#include "core/db/search_function.h"

#include "core/search_query.h"

#include <SQLiteCpp/Exception.h>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace db {

namespace {

std::string_view text_of(sqlite3_value* value) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return bytes ? std::string_view(bytes, static_cast<size_t>(sqlite3_value_bytes(value)))
                 : std::string_view();
}

void delete_query(void* query) {
    delete static_cast<search_key::SearchQuery*>(query);
}

// The search's words are split and folded once per statement: SQLite keeps them with the
// bound search argument.
void search_matches(sqlite3_context* context, int count, sqlite3_value** values) {
    try {
        auto* query = static_cast<search_key::SearchQuery*>(sqlite3_get_auxdata(context, 0));
        std::optional<search_key::SearchQuery> unkept;
        if (!query) {
            // SQLite deletes the query at once when it cannot keep it.
            sqlite3_set_auxdata(context, 0, new search_key::SearchQuery(text_of(values[0])),
                                delete_query);
            query = static_cast<search_key::SearchQuery*>(sqlite3_get_auxdata(context, 0));
            if (!query) {
                query = &unkept.emplace(text_of(values[0]));
            }
        }
        // One line per text, so that no word spans two of them.
        std::string texts;
        for (int i = 1; i < count; ++i) {
            texts += text_of(values[i]);
            texts += '\n';
        }
        sqlite3_result_int(context, query->matches(texts) ? 1 : 0);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

void add_search_function(SQLite::Database& database) {
    const int result = sqlite3_create_function_v2(database.getHandle(), "search_matches", -1,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  search_matches, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        throw SQLite::Exception(database.getHandle(), result);
    }
}

} // namespace db
