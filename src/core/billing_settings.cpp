#include "core/billing_settings.h"

#include "core/logfile.h"
#include "core/settings.h"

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

std::string unusable(std::string_view key, const settings::Value& value) {
    return "settings.json: " + std::string(key) + " " + value.dump() + " ist unbrauchbar; ";
}

// The default rate: absent or null is no rate; anything else must be a rate in range.
std::optional<Cents> stored_rate(settings::Store& store) {
    const std::optional<settings::Value> value = store.get(HOURLY_RATE);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_number_integer()) {
        logfile::warning_once(unusable(HOURLY_RATE, *value) + "es gilt kein Stundensatz");
        return std::nullopt;
    }
    return checked_rate(value->get<std::int64_t>(), "settings.json");
}

std::string stored_currency(settings::Store& store) {
    const std::optional<settings::Value> value = store.get(CURRENCY);
    if (!value) {
        return std::string(DEFAULT_CURRENCY);
    }
    if (!value->is_string() || !is_currency_code(value->get<std::string>())) {
        logfile::warning_once(unusable(CURRENCY, *value) + "es gilt " +
                              std::string(DEFAULT_CURRENCY));
        return std::string(DEFAULT_CURRENCY);
    }
    return value->get<std::string>();
}

} // namespace

Settings load(settings::Store& store) {
    Settings loaded;
    loaded.hourly_rate = stored_rate(store);
    loaded.currency = stored_currency(store);
    if (const auto step = integer(store, STEP);
        step && std::find(STEPS.begin(), STEPS.end(), *step) != STEPS.end()) {
        loaded.rules.step_minutes = static_cast<int>(*step);
    }
    if (const auto minimum = integer(store, MINIMUM);
        minimum && *minimum >= 0 && *minimum <= LARGEST_MINIMUM) {
        loaded.rules.minimum_minutes = static_cast<int>(*minimum);
    }
    if (const auto gap = integer(store, CALL_GAP); gap && *gap >= 0 && *gap <= LARGEST_CALL_GAP) {
        loaded.rules.call_gap_minutes = static_cast<int>(*gap);
    }
    if (const auto hours = integer(store, LONG_RUNNING);
        hours && *hours >= 1 && *hours <= LARGEST_LONG_RUNNING) {
        loaded.long_running_hours = static_cast<int>(*hours);
    }
    return loaded;
}

bool is_currency_code(std::string_view text) {
    return !text.empty() && text.size() <= LONGEST_CURRENCY &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::optional<Cents> checked_rate(std::int64_t cents, std::string_view where) {
    if (in_range(cents)) {
        return cents;
    }
    logfile::warning_once(std::string(where) + ": Stundensatz " + format_cents(cents) +
                          " liegt nicht zwischen 0.00 und " + format_cents(LARGEST_CENTS) +
                          "; es gilt kein Stundensatz");
    return std::nullopt;
}

std::optional<Cents> rate_for(std::optional<Cents> customer_rate, const Settings& settings) {
    return customer_rate ? customer_rate : settings.hourly_rate;
}

} // namespace billing
