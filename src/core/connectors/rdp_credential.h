// The credential that the RDP launcher stores for the Remote Desktop client.
#pragma once

#include <optional>
#include <string>

namespace connectors {

// The name under which the client looks for the credential of the address, "TERMSRV/{host}";
// nothing for an address that the launcher refuses.
std::optional<std::string> rdp_credential_target(const std::string& address);

// Removes the credential that connecting may have stored for a connection of that kind and
// address, once the connection is deleted or changed; other kinds store none. A removal that
// fails is left: the credential lasts only until the user logs off.
void forget_credential(const std::string& kind, const std::string& address);

} // namespace connectors
