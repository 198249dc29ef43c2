// The customers and connections of the live database as lines of text, for comparing a whole
// database state in one assertion.
#pragma once

#include "core/db/database.h"

#include <SQLiteCpp/Statement.h>
#include <string>
#include <vector>

namespace testing_support {

// Every customer in id order as "name|company|phone|email|tags|notes|favorite", each followed
// by its connections as "  type|address|label|username|password_enc"; NULL shows as "NULL".
// Ids and time stamps are left out.
inline std::vector<std::string> customer_lines() {
    SQLite::Database database = db::open_connection();
    const auto joined = [](const SQLite::Statement& row, int from) {
        std::string line;
        for (int column = from; column < row.getColumnCount(); ++column) {
            const SQLite::Column value = row.getColumn(column);
            if (column > from) {
                line += '|';
            }
            line += value.isNull() ? std::string("NULL") : value.getString();
        }
        return line;
    };
    SQLite::Statement customers(database, "SELECT id, name, company, phone, email, tags, notes, "
                                          "favorite FROM customers ORDER BY id");
    SQLite::Statement connections(database, "SELECT type, address, label, username, "
                                            "password_enc FROM connections WHERE customer_id = ? "
                                            "ORDER BY id");
    std::vector<std::string> lines;
    while (customers.executeStep()) {
        lines.push_back(joined(customers, 1));
        connections.reset();
        connections.bind(1, customers.getColumn(0).getInt64());
        while (connections.executeStep()) {
            lines.push_back(std::string(2, ' ').append(joined(connections, 0)));
        }
    }
    return lines;
}

} // namespace testing_support
