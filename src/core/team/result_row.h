// A row of a team server's result, read by column name as the shared row readers ask
// (core/db/customer_rows.h).
#pragma once

#include "core/billing_settings.h"
#include "core/db/customer_rows.h"
#include "core/team/connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace team {

struct ResultRow {
    const Result& result;
    int row;

    std::string text(std::string_view column) const { return result.text(row, column); }
    std::optional<std::string> optional_text(std::string_view column) const {
        return result.optional_text(row, column);
    }
    std::int64_t integer(std::string_view column) const { return result.integer(row, column); }
    // The column is an integer: only its range is checked.
    std::optional<std::int64_t> rate(std::string_view column, db::Id customer_id) const {
        const std::optional<std::int64_t> stored = result.optional_integer(row, column);
        return stored ? billing::checked_rate(*stored, db::rate_owner(customer_id)) : std::nullopt;
    }
};

// The records with the row version and who wrote the row last.
db::Customer customer_at(const Result& result, int row);
db::Connection connection_at(const Result& result, int row);

} // namespace team
