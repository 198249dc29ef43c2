#include "core/store/data_store.h"

#include "core/store/local_store.h"
#include "core/vault.h"

#include <utility>

namespace store {

namespace {
// What a lost update tells: who changed the row, or that it is gone.
std::string changed_text(const std::string& by, bool still_there) {
    return still_there  ? "Wurde inzwischen von " + by + " geändert."
           : by.empty() ? std::string("Wurde inzwischen gelöscht.")
                        : "Wurde inzwischen von " + by + " gelöscht.";
}
} // namespace

ChangedMeanwhile::ChangedMeanwhile(std::string by, std::optional<db::Customer> customer,
                                   std::optional<db::Connection> connection)
    : std::runtime_error(changed_text(by, customer || connection)), by_(std::move(by)),
      customer_(std::move(customer)), connection_(std::move(connection)) {}

ChangedMeanwhile::ChangedMeanwhile(std::string by, std::optional<db::Credential> credential)
    : std::runtime_error(changed_text(by, credential.has_value())), by_(std::move(by)),
      credential_(std::move(credential)) {}

std::string DataStore::open_password(const db::Connection& connection) {
    return vault::decrypt(connection.password_enc);
}

std::string DataStore::open_password(const db::Credential& credential) {
    return vault::decrypt(credential.password_enc);
}

namespace {
std::unique_ptr<DataStore>& in_use() {
    static std::unique_ptr<DataStore> store = std::make_unique<LocalStore>();
    return store;
}
} // namespace

DataStore& current() {
    return *in_use();
}

void use(std::unique_ptr<DataStore> store) {
    in_use() = std::move(store);
}

} // namespace store
