#include "core/team/server_password.h"

#include "core/settings.h"
#include "core/team/server.h"
#include "core/vault.h"

#include <optional>

namespace team {

namespace {

std::string sealed_text(settings::Store& store) {
    const std::optional<settings::Value> value = store.get(PASSWORD_SETTING);
    if (!value || value->is_null()) {
        return {};
    }
    if (!value->is_string()) {
        throw SettingError("settings.json: „" + std::string(PASSWORD_SETTING) +
                           "“ muss der verschlüsselte Text des Passworts sein");
    }
    return value->get<std::string>();
}

} // namespace

void store_password(settings::Store& store, const std::string& plain, bool others_stored) {
    if (plain.empty()) {
        store.remove(PASSWORD_SETTING);
        return;
    }
    store.set(PASSWORD_SETTING, vault::encrypt(plain, others_stored));
}

bool has_password(settings::Store& store) {
    const std::optional<settings::Value> value = store.get(PASSWORD_SETTING);
    return value && value->is_string() && !value->get<std::string>().empty();
}

std::string stored_password(settings::Store& store) {
    return vault::decrypt(sealed_text(store));
}

} // namespace team
