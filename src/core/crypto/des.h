// The Data Encryption Standard (FIPS 46-3) on one 64-bit block, for the file formats that still
// use it as an obfuscation with a public key (the VNC password file). Not for protecting data.
#pragma once

#include <array>
#include <cstdint>

namespace des {

using Block = std::array<std::uint8_t, 8>;

// The block encrypted under the key; each key byte's lowest bit is the unused parity bit.
Block encrypt(const Block& key, const Block& plain);

} // namespace des
