#include "core/connectors/connection_kinds.h"
#include "core/connectors/connectors.h"

namespace connectors {

void connect(const std::string& kind, const std::string& address, const std::string& username,
             const std::string& password) {
    const ConnectionKind* known = find_kind(kind);
    if (known == nullptr) {
        throw ConnectError("Unbekannter Verbindungstyp: " + kind);
    }
    on_this_system(*known).launcher(address, username, password);
}

} // namespace connectors
