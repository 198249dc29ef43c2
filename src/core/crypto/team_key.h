// The team key: 32 random bytes that seal the team's passwords on the server. The server keeps
// it only wrapped by a key derived from the team's passphrase (Argon2id); a value sealed under
// it is a team token, "wt1:" + Base64(nonce | ciphertext), XChaCha20-Poly1305 with the row it
// belongs to as associated data, so that a value copied to another row does not open.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace team_key {

inline constexpr std::size_t KEY_BYTES = 32;
inline constexpr std::string_view TOKEN_PREFIX = "wt1:";

// Argon2id's work: passes over the memory, and the memory in bytes.
struct Limits {
    std::uint64_t ops = 0;
    std::uint64_t mem = 0;

    bool operator==(const Limits&) const = default;
};
// Three passes over 128 MiB: a quarter second on a server core (bench/team_vault_bench.cpp),
// about half a second on a small PC with two cores. libsodium's Argon2id uses one lane, so
// the memory and the core's speed count, not the number of cores.
Limits standard_limits();

// The team key as the server keeps it; salt, nonce and wrapped are raw bytes.
struct Wrapped {
    std::string salt;
    Limits limits;
    std::string nonce;
    std::string wrapped;
};

// The crypto library failed (out of memory for the limits, no random source); German text.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new random team key.
std::string make_key();
// A random id for a key, as text: changes with every new key.
std::string make_key_id();

Wrapped wrap(const std::string& key, const std::string& passphrase, Limits limits);
// The key, or nothing when the passphrase is not the one it was wrapped with (or the bytes
// were changed).
std::optional<std::string> unwrap(const Wrapped& wrapped, const std::string& passphrase);

bool is_team_token(std::string_view text);
// The row a value belongs to: "connections/17".
std::string row_identity(std::string_view table, std::int64_t id);
std::string seal(const std::string& key, const std::string& plain, std::string_view identity);
// The clear text, or nothing when the token does not open under this key for this row.
std::optional<std::string> open(const std::string& key, std::string_view token,
                                std::string_view identity);

} // namespace team_key
