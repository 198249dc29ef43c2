// The lock's settings in settings.json: whether it is on, after how many minutes without input it
// closes, and the master password that opens it where neither the system nor the team can.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace password_lock {

// Boolean; absent: on in team mode, off in local mode.
inline constexpr std::string_view ON = "password_lock";
// Integer from FEWEST_MINUTES to MOST_MINUTES.
inline constexpr std::string_view MINUTES = "password_lock_minutes";
// Text: the master password as an Argon2id hash in libsodium's string form, never the password.
inline constexpr std::string_view MASTER_HASH = "master_password_hash";

inline constexpr int FEWEST_MINUTES = 1;
inline constexpr int MOST_MINUTES = 240;
inline constexpr int DEFAULT_MINUTES = 15;

struct Setting {
    bool on = false;
    int minutes = DEFAULT_MINUTES;
    bool operator==(const Setting&) const = default;
};

// The stored setting; an absent or unusable value gives its default, an unusable one also a
// warning in the log.
Setting load(settings::Store& store, bool team_mode);
// Writes both members. Throws when the file cannot be written.
void save(settings::Store& store, const Setting& setting);

// Whether a master password is set.
bool has_master_password(settings::Store& store);
// Keeps the hash of the password in place of the one before. Throws platform::OsError where
// the build cannot hash, and when the file cannot be written.
void set_master_password(settings::Store& store, const std::string& password);
// Whether the password is the master password; false when none is set.
bool is_master_password(settings::Store& store, const std::string& password);

} // namespace password_lock
