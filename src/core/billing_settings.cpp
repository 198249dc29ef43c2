#include "core/billing_settings.h"

#include <algorithm>

namespace billing {

namespace {

std::optional<std::int64_t> integer(settings::Store& store, std::string_view key) {
    const std::optional<settings::Value> value = store.get(key);
    if (!value || !value->is_number_integer()) {
        return std::nullopt;
    }
    return value->get<std::int64_t>();
}

} // namespace

Settings load(settings::Store& store) {
    Settings loaded;
    if (const auto rate = integer(store, HOURLY_RATE); rate && *rate >= 0) {
        loaded.hourly_rate = *rate;
    }
    if (const auto currency = store.get(CURRENCY); currency && currency->is_string()) {
        loaded.currency = currency->get<std::string>();
    }
    if (const auto step = integer(store, STEP);
        step && std::find(STEPS.begin(), STEPS.end(), *step) != STEPS.end()) {
        loaded.rules.step_minutes = static_cast<int>(*step);
    }
    if (const auto minimum = integer(store, MINIMUM);
        minimum && *minimum >= 0 && *minimum <= LARGEST_MINIMUM) {
        loaded.rules.minimum_minutes = static_cast<int>(*minimum);
    }
    if (const auto hours = integer(store, LONG_RUNNING);
        hours && *hours >= 1 && *hours <= LARGEST_LONG_RUNNING) {
        loaded.long_running_hours = static_cast<int>(*hours);
    }
    return loaded;
}

std::optional<Cents> rate_for(std::optional<Cents> customer_rate, const Settings& settings) {
    return customer_rate ? customer_rate : settings.hourly_rate;
}

} // namespace billing
