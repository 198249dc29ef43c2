// The saves of an import on the team server, inside a transaction the caller holds open.
#pragma once

#include "core/db/row_writer.h"
#include "core/team/team_vault.h"

#include <optional>
#include <string>

namespace team {

class Connection;

class TeamRowWriter final : public db::RowWriter {
public:
    // Passwords are sealed under the key (core/team/team_vault.h).
    TeamRowWriter(Connection& connection, const std::optional<KeptKey>& key)
        : connection_(connection), sealer_(connection, key) {}

    db::Id customer(const db::CustomerData& data) override;
    db::Id connection(db::Id cid, const db::ConnectionData& data) override;
    void hourly_rate(db::Id cid, std::optional<std::int64_t> cents) override;
    void address(db::Id cid, const db::CustomerAddress& address) override;
    std::optional<db::Id> credential_named(db::Id cid, const std::string& name) override;
    // A credential entry, for every customer's when `cid` is nothing; its password_enc is a
    // local token or empty, as a connection's.
    db::Id credential(std::optional<db::Id> cid, const std::string& name,
                      const std::string& username, const std::string& password_enc);

private:
    Connection& connection_;
    RowSealer sealer_;
};

} // namespace team
