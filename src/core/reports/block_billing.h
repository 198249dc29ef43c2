// Reports and invoices with a customer's prepaid hour blocks: the calls of its sessions drawn
// down oldest first, what is left of the blocks on a day, and an invoice's lines split into the
// minutes from a block (amount 0) and those billed at the rate.
#pragma once

#include "core/billing.h"
#include "core/db/records.h"
#include "core/hour_blocks.h"
#include "core/reports/report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reports {

// A customer's blocks and the billable minutes of its calls in time order, read once.
struct BlockAccount {
    std::vector<db::HourBlock> blocks;
    std::vector<hour_blocks::CallMinutes> calls;
};

// The account of the calls of `report`, one customer's sessions.
BlockAccount block_account(std::vector<db::HourBlock> blocks, const Report& report);

// What is left on `day` (YYYY-MM-DD) after the account's calls and `running_minutes` more on
// that day, the billable minutes so far of a session still running; nothing when the customer
// has no block that is not over by then.
std::optional<std::int64_t> left_on(const BlockAccount& account, const std::string& day,
                                    std::int64_t running_minutes = 0);

struct BlockLine {
    const Call* call = nullptr;
    std::int64_t minutes = 0;
    // Billed from a block, at 0.00.
    bool from_block = false;
    billing::Cents amount = 0;
};

struct BlockInvoice {
    // Per call of the invoice in its order: the minutes from blocks, then those at the rate;
    // a line only for a part that holds minutes, and one line for a call of no minutes.
    std::vector<BlockLine> lines;
    // The amounts of the lines added up.
    billing::Cents net = 0;
    // Minutes at the rate without a rate to bill them: no invoice can be made.
    bool lacks_rate = false;
};

// The calls of `billed`, the sessions an invoice bills, drawn down together with the calls of
// `others`, the customer's other sessions, in time order: earlier calls take from the blocks
// first. Throws billing::AmountTooLarge rather than overflow.
BlockInvoice bill_with_blocks(const std::vector<db::HourBlock>& blocks, const Report& billed,
                              const Report& others);

} // namespace reports
