#include "core/connectors/vnc_password.h"

#include "core/crypto/des.h"

#include <algorithm>
#include <cstdint>

namespace connectors {

namespace {

// The format's key {23, 82, 107, 6, 35, 78, 88, 7}, each byte with its bits in reverse order,
// since the VNC viewers feed their DES the key bits lowest first.
constexpr des::Block KEY = {0xE8, 0x4A, 0xD6, 0x60, 0xC4, 0x72, 0x1A, 0xE0};

} // namespace

std::string vnc_password_file(const std::string& password) {
    des::Block plain{};
    std::copy_n(password.begin(), std::min(password.size(), plain.size()), plain.begin());
    const des::Block cipher = des::encrypt(KEY, plain);
    // The clear bytes do not outlive the call.
    volatile std::uint8_t* clear = plain.data();
    for (size_t i = 0; i < plain.size(); ++i) {
        clear[i] = 0;
    }
    return std::string(cipher.begin(), cipher.end());
}

} // namespace connectors
