// Which user name and password a connection logs in with: those of the credential entry it
// uses, else its own. The one place the connect flow, the copy of the password and the quick
// actions ask.
#pragma once

#include "core/db/records.h"
#include "core/store/data_store.h"

#include <optional>
#include <string>

namespace store {

struct Login {
    std::string username;
    // The entry it comes from; nothing for the connection's own fields (also when the entry
    // it named is gone).
    std::optional<db::Credential> credential;
};

Login login_of(DataStore& store, const db::Connection& connection);

// Whether the login has a password stored (the entry's, else the connection's own).
bool has_stored_password(const db::Connection& connection, const Login& login);

// The clear text of the login's password, as DataStore::open_password gives it.
std::string open_password(DataStore& store, const db::Connection& connection, const Login& login);

} // namespace store
