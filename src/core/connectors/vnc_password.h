// The password file of the VNC viewers (TigerVNC's -passwd, as its vncpasswd writes it).
#pragma once

#include <string>

namespace connectors {

// The file's eight bytes: the password's first eight bytes, padded with zero bytes, encrypted
// with DES under the format's fixed public key. An obfuscation, not a protection: the file must
// be the user's alone and live briefly.
std::string vnc_password_file(const std::string& password);

} // namespace connectors
