// The team server's password in settings.json: the member "team_password", holding the vault's
// sealed text of it (the protection of the connection passwords), never the password itself.
// Absent, libpq's password file serves.
#pragma once

#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace team {

inline constexpr std::string_view PASSWORD_SETTING = "team_password";

// Seals and stores the password; the empty one removes the member. `others_stored` as in
// vault::encrypt.
void store_password(settings::Store& store, const std::string& plain, bool others_stored);
bool has_password(settings::Store& store);
// The stored password, or the empty text; throws platform::OsError when the vault cannot open
// it, SettingError for a member that is no sealed text.
std::string stored_password(settings::Store& store);

} // namespace team
