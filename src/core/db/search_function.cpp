#include "core/db/search_function.h"

#include "core/db/customer_search_text.h"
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
            add_line(texts, text_of(values[i]));
        }
        sqlite3_result_int(context, query->matches(texts) ? 1 : 0);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

// Adds the connection's address without its blanks and its label, one line each.
void collect_connection(sqlite3_context* context, int, sqlite3_value** values) {
    try {
        auto** text =
            static_cast<std::string**>(sqlite3_aggregate_context(context, sizeof(std::string*)));
        if (!text) {
            sqlite3_result_error_nomem(context);
            return;
        }
        if (!*text) {
            *text = new std::string;
        }
        add_connection_lines(**text, text_of(values[0]), text_of(values[1]));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

void finish_connections(sqlite3_context* context) {
    auto** text = static_cast<std::string**>(sqlite3_aggregate_context(context, 0));
    if (!text || !*text) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_text64(context, (*text)->data(), (*text)->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    delete *text;
}

void check(SQLite::Database& database, int result) {
    if (result != SQLITE_OK) {
        throw SQLite::Exception(database.getHandle(), result);
    }
}

} // namespace

void add_search_functions(SQLite::Database& database) {
    check(database, sqlite3_create_function_v2(database.getHandle(), "search_matches", -1,
                                               SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                               search_matches, nullptr, nullptr, nullptr));
    check(database, sqlite3_create_function_v2(database.getHandle(), "connection_search_text", 2,
                                               SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                               collect_connection, finish_connections, nullptr));
}

} // namespace db
