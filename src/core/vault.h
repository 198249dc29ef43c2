// Connection passwords, protected for the user's account and stored as Base64 text.
#pragma once

#include <string>

namespace vault {

// The protected text of a password; the empty text for an empty password. `others_stored`
// tells whether other protected passwords are kept: then a lost per-user key is reported
// instead of replaced by a new one, which could never open them.
std::string encrypt(const std::string& plain, bool others_stored);
// The password of a protected text; throws platform::OsError when it cannot be opened.
std::string decrypt(const std::string& token);

} // namespace vault
