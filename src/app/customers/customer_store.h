// Stores what the customer dialog holds: the customer's fields, its own rate and its address.
#pragma once

#include "core/db/records.h"

#include <cstdint>
#include <optional>

class CustomerDialog;

// Updates the customer when `cid` is given, else makes a new one; returns its id. `version` is
// the row version the customer was loaded at (store::ChangedMeanwhile when another technician
// changed it since).
db::Id store_customer(const CustomerDialog& dialog, std::optional<db::Id> cid = std::nullopt,
                      std::optional<std::int64_t> version = std::nullopt);
