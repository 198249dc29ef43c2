// Credential entries ("Zugangsdaten"): named user names and passwords that connections use
// instead of their own, one customer's or every customer's.
#pragma once

#include "core/db/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {

struct CredentialData {
    // Nothing: for every customer.
    std::optional<Id> customer_id;
    std::string name;
    std::string username;
    // A local token (core/vault.h), empty for none.
    std::string password_enc;
    // The row version the data was loaded at (a team's check against lost updates).
    std::optional<std::int64_t> version;
};

// The refusal of an entry without a name, for either store (std::invalid_argument).
void check_credential(const CredentialData& data);

// The entries a connection of the customer may use: the customer's own and every customer's,
// by name as the customer list sorts (case and accents aside).
std::vector<Credential> list_credentials(Id cid);
// The entries for every customer, in the same order.
std::vector<Credential> list_global_credentials();
std::optional<Credential> get_credential(Id credential_id);
// Updates the entry when credential_id is given (not 0), else inserts; returns the id.
Id save_credential(const CredentialData& data, std::optional<Id> credential_id = std::nullopt);
// Deletes the entry; the connections that used it keep their own user name and password.
void delete_credential(Id credential_id);
// The connections that use the entry, by customer as the customer list sorts, then as added.
std::vector<CredentialUse> credential_uses(Id credential_id);

} // namespace db
