// Stores what the customer dialog holds: the customer's fields, its own rate and its address.
#pragma once

#include "core/db/records.h"

#include <optional>

class CustomerDialog;

// Updates the customer when `cid` is given, else makes a new one; returns its id.
db::Id store_customer(const CustomerDialog& dialog, std::optional<db::Id> cid = std::nullopt);
