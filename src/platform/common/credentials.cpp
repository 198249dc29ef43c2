#include "common/credentials.h"

#include "platform/platform.h"

#include <utility>

namespace platform {

namespace {
CredentialObserver& observer() {
    static CredentialObserver instance;
    return instance;
}
} // namespace

void set_credential_observer(CredentialObserver new_observer) {
    observer() = std::move(new_observer);
}

void write_generic_credential(const std::string& target, const std::string& user,
                              const std::string& secret) {
    if (observer()) {
        observer()(CredentialChange::written, target, user, secret);
    }
    store_generic_credential(target, user, secret);
}

void delete_generic_credential(const std::string& target) {
    if (observer()) {
        observer()(CredentialChange::deleted, target, {}, {});
    }
    remove_generic_credential(target);
}

} // namespace platform
