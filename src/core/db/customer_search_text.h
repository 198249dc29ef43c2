// The text the customer search compares, one line per field, for either store.
#pragma once

#include <string>
#include <string_view>

namespace db {

// Adds a connection's lines: its address without blanks and its label.
void add_connection_lines(std::string& text, std::string_view address, std::string_view label);

// Adds a field's line; no word of a search spans two lines.
void add_line(std::string& text, std::string_view field);

} // namespace db
