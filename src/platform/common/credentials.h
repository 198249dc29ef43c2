// The system's half of write_generic_credential and delete_generic_credential.
#pragma once

#include <string>

namespace platform {

void store_generic_credential(const std::string& target, const std::string& user,
                              const std::string& secret);
void remove_generic_credential(const std::string& target);

} // namespace platform
