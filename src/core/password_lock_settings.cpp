#include "core/password_lock_settings.h"

#include "core/logfile.h"
#include "core/settings.h"
#include "platform/platform.h"

namespace password_lock {

namespace {
void warn_unusable(std::string_view key, const settings::Value& value, std::string_view instead) {
    logfile::warning_once("settings.json: " + std::string(key) + " " + value.dump() +
                          " ist unbrauchbar; es gilt " + std::string(instead));
}

std::optional<std::string> stored_hash(settings::Store& store) {
    const std::optional<settings::Value> value = store.get(MASTER_HASH);
    if (!value || !value->is_string() || value->get<std::string>().empty()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}
} // namespace

Setting load(settings::Store& store, bool team_mode) {
    Setting loaded{.on = team_mode};
    if (const std::optional<settings::Value> on = store.get(ON)) {
        if (on->is_boolean()) {
            loaded.on = on->get<bool>();
        } else {
            warn_unusable(ON, *on, team_mode ? "an" : "aus");
        }
    }
    if (const std::optional<settings::Value> minutes = store.get(MINUTES)) {
        const bool usable = minutes->is_number_integer() &&
                            minutes->get<std::int64_t>() >= FEWEST_MINUTES &&
                            minutes->get<std::int64_t>() <= MOST_MINUTES;
        if (usable) {
            loaded.minutes = minutes->get<int>();
        } else {
            warn_unusable(MINUTES, *minutes, std::to_string(DEFAULT_MINUTES));
        }
    }
    return loaded;
}

void save(settings::Store& store, const Setting& setting) {
    store.set(ON, setting.on);
    store.set(MINUTES, setting.minutes);
}

bool has_master_password(settings::Store& store) {
    return stored_hash(store).has_value();
}

void set_master_password(settings::Store& store, const std::string& password) {
    store.set(MASTER_HASH, platform::hash_password(password));
}

bool is_master_password(settings::Store& store, const std::string& password) {
    const std::optional<std::string> hash = stored_hash(store);
    return hash && platform::password_matches_hash(*hash, password);
}

} // namespace password_lock
