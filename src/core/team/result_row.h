// Rows of a team server's result, read by column name as the shared row readers ask
// (core/db/customer_rows.h, core/db/billing_rows.h).
#pragma once

#include "core/billing_settings.h"
#include "core/db/customer_rows.h"
#include "core/team/connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace team {

// The places of a result's columns, each name looked up once for all its rows. The names
// must outlive it (the readers' literals do).
class Columns {
public:
    explicit Columns(const Result& result) : result_(result) {}

    int operator()(std::string_view name) const;

private:
    const Result& result_;
    mutable std::vector<std::pair<std::string_view, int>> found_;
};

struct ResultRow {
    const Result& result;
    const Columns& columns;
    int row;

    std::string text(std::string_view column) const { return result.text(row, columns(column)); }
    std::optional<std::string> optional_text(std::string_view column) const {
        return result.optional_text(row, columns(column));
    }
    std::int64_t integer(std::string_view column) const {
        return result.integer(row, columns(column));
    }
    std::optional<std::int64_t> optional_integer(std::string_view column) const {
        return result.optional_integer(row, columns(column));
    }
    // The column is an integer: only its range is checked.
    std::optional<std::int64_t> rate(std::string_view column, db::Id customer_id) const {
        const std::optional<std::int64_t> stored = result.optional_integer(row, columns(column));
        return stored ? billing::checked_rate(*stored, db::rate_owner(customer_id)) : std::nullopt;
    }
};

// The records with the row version and who wrote the row last.
db::Customer customer_at(const ResultRow& row);
db::Connection connection_at(const ResultRow& row);

} // namespace team
