// The customer list of "Zuletzt verbunden": the customers connected at least once, by the start
// of their last session, newest first.
#pragma once

#include "core/db/records.h"

#include <vector>

namespace db {

// Keeps the customers with a last session (as list_customers gives it), newest start first;
// customers with the same start keep their order.
std::vector<Customer> recently_connected(std::vector<Customer> customers);

} // namespace db
