#include "core/db/customer_search_text.h"

#include "core/text.h"

namespace db {

void add_connection_lines(std::string& text, std::string_view address, std::string_view label) {
    add_line(text, text::without_spaces(address));
    add_line(text, label);
}

void add_line(std::string& text, std::string_view field) {
    text += field;
    text += '\n';
}

} // namespace db
