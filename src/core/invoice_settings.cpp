#include "core/invoice_settings.h"

#include "core/invoice_amounts.h"
#include "core/logfile.h"
#include "core/settings.h"

namespace billing {

namespace {

void warn_unusable(std::string_view key, const settings::Value& value, std::string_view instead) {
    logfile::warning_once("settings.json: " + std::string(key) + " " + value.dump() +
                          " ist unbrauchbar; es gilt " + std::string(instead));
}

// An integer from `lowest` to `highest`; absent or null gives nothing without a warning.
std::optional<int> stored_integer(settings::Store& store, std::string_view key, int lowest,
                                  int highest, std::string_view instead) {
    const std::optional<settings::Value> value = store.get(key);
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        if (number >= lowest && number <= highest) {
            return static_cast<int>(number);
        }
    }
    warn_unusable(key, *value, instead);
    return std::nullopt;
}

} // namespace

InvoiceSettings load_invoice_settings(settings::Store& store) {
    InvoiceSettings loaded;
    loaded.vat_rate = stored_integer(store, VAT_RATE, 0, LARGEST_VAT_RATE, "keine Mehrwertsteuer");
    if (const std::optional<settings::Value> rounding = store.get(SWISS_ROUNDING);
        rounding && !rounding->is_boolean()) {
        warn_unusable(SWISS_ROUNDING, *rounding, "keine Rundung");
    } else if (rounding) {
        loaded.swiss_rounding = rounding->get<bool>();
    }
    if (const std::optional<settings::Value> pattern = store.get(NUMBER_PATTERN)) {
        if (pattern->is_string() && !number_pattern_problem(pattern->get<std::string>())) {
            loaded.number_pattern = pattern->get<std::string>();
        } else {
            warn_unusable(NUMBER_PATTERN, *pattern, DEFAULT_NUMBER_PATTERN);
        }
    }
    loaded.payment_days = stored_integer(store, PAYMENT_DAYS, 0, LARGEST_PAYMENT_DAYS, "30")
                              .value_or(loaded.payment_days);
    return loaded;
}

} // namespace billing
