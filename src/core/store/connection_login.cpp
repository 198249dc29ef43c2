#include "core/store/connection_login.h"

namespace store {

Login login_of(DataStore& store, const db::Connection& connection) {
    if (connection.credential_id) {
        if (std::optional<db::Credential> credential =
                store.get_credential(*connection.credential_id)) {
            std::string username = credential->username;
            return {std::move(username), std::move(credential)};
        }
    }
    return {connection.username, std::nullopt};
}

bool has_stored_password(const db::Connection& connection, const Login& login) {
    return !(login.credential ? login.credential->password_enc : connection.password_enc).empty();
}

std::string open_password(DataStore& store, const db::Connection& connection, const Login& login) {
    return login.credential ? store.open_password(*login.credential)
                            : store.open_password(connection);
}

} // namespace store
