// Rows written and read beside the store in use, for what a test sets up or checks through
// neither store's operations: the same statement on the local file and on the team database,
// its parameters written $1, $2, ... in the order they first appear.
#pragma once

#include "core/team/connection.h"
#include "support/team_database.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class StoreRows {
public:
    // The local file, or the team database when one is given.
    explicit StoreRows(TeamDatabase* team);

    void exec(const std::string& sql, const std::vector<team::Param>& params = {});
    // The first column of the first row; nothing for NULL or no row.
    std::optional<std::string> value(const std::string& sql,
                                     const std::vector<team::Param>& params = {});

    // A customer of that name, with an hourly rate when given.
    std::int64_t add_customer(const std::string& name,
                              std::optional<std::int64_t> rate = std::nullopt);
    // An AnyDesk session of the customer (none: a quick connect) at times of UTC+1.
    std::int64_t add_session(std::optional<std::int64_t> cid, const std::string& started,
                             const std::optional<std::string>& ended);

private:
    std::unique_ptr<team::Connection> team_;
};

} // namespace testing_support
