#include "core/connectors/rdp_credential.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/connectors.h"
#include "core/text.h"
#include "platform/platform.h"

namespace connectors {

std::optional<std::string> rdp_credential_target(const std::string& address) {
    if (rdp_address_problem(text::trimmed(address))) {
        return std::nullopt;
    }
    return "TERMSRV/" + _split_host(address).first;
}

void forget_credential(const std::string& kind, const std::string& address) {
    if (kind != "rdp") {
        return;
    }
    if (const auto target = rdp_credential_target(address)) {
        try {
            platform::delete_generic_credential(*target);
        } catch (const platform::OsError&) {
            // It lasts only until the user logs off.
        }
    }
}

} // namespace connectors
