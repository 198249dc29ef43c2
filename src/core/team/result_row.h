// One row of a team result read by column name, as the row conversions shared with the local
// store read a row (see core/db/statement_row.h).
#pragma once

#include "core/team/connection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace team {

struct ResultRow {
    const Result& result;
    int row;

    std::int64_t integer(const char* column) const { return result.integer(row, column); }
    std::optional<std::int64_t> optional_integer(const char* column) const {
        return result.optional_integer(row, column);
    }
    std::string text(const char* column) const { return result.text(row, column); }
    std::optional<std::string> optional_text(const char* column) const {
        return result.optional_text(row, column);
    }
};

} // namespace team
