#include "core/store/data_store.h"

#include "core/store/local_store.h"
#include "core/vault.h"

#include <utility>

namespace store {

ChangedMeanwhile::ChangedMeanwhile(std::string by, std::optional<db::Customer> customer,
                                   std::optional<db::Connection> connection)
    : std::runtime_error(customer || connection ? "Wurde inzwischen von " + by + " geändert."
                         : by.empty()           ? std::string("Wurde inzwischen gelöscht.")
                                                : "Wurde inzwischen von " + by + " gelöscht."),
      by_(std::move(by)), customer_(std::move(customer)), connection_(std::move(connection)) {}

std::string DataStore::open_password(const db::Connection& connection) {
    return vault::decrypt(connection.password_enc);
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
