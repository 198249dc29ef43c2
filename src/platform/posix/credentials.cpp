#include "common/credentials.h"

namespace platform {

// There is no credential store for a remote-desktop client to read here.
void store_generic_credential(const std::string&, const std::string&, const std::string&) {}
void remove_generic_credential(const std::string&) {}

} // namespace platform
