// What is left of a customer's prepaid hour blocks, as the detail pane and the timer bar show
// it: read from the data store once, and as a label's text, red below one hour.
#pragma once

#include "core/db/records.h"
#include "core/reports/block_billing.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace app {

// The customer's blocks and the calls of its sessions under the billing settings; nothing when
// it has no block. Throws what the data store throws.
std::optional<reports::BlockAccount> read_block_account(db::Id customer_id);

// Today as YYYY-MM-DD, the day a balance is shown for.
std::string today_text();

// "Kontingent: 3 h 15 min übrig" or "Kontingent aufgebraucht" as rich text, red below one hour.
QString block_balance_html(std::int64_t minutes);

} // namespace app
