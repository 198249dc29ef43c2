// AES-256-GCM opening and PBKDF2-HMAC-SHA1, as files of other programs protect their passwords.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

inline constexpr std::size_t GCM_TAG_SIZE = 16;

// `length` bytes of key derived from the password and salt.
std::string pbkdf2_sha1(std::string_view password, std::string_view salt, unsigned iterations,
                        std::size_t length);

// The plain text of `sealed` (cipher text followed by its 16-byte tag) under a 32-byte key, a
// nonce of any length and the associated data; nothing when the tag does not match.
std::optional<std::string> aes256_gcm_open(std::string_view key, std::string_view nonce,
                                           std::string_view associated, std::string_view sealed);

} // namespace crypto
