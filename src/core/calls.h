// Calls: the sessions a technician opens one after the other for one customer (another program,
// another of the customer's machines) count as one piece of work. Consecutive sessions of one
// customer whose pause is shorter than the gap are one call, billed once. The sessions stay
// stored as they are; calls are worked out anew from every list.
#pragma once

#include "core/db/records.h"
#include "core/time_stamp.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace calls {

// The real time an ended session ran, as moments.
struct Span {
    time_stamp::Moment start = 0;
    time_stamp::Moment end = 0;
};

// The span of an ended session whose times can be read; nothing for any other.
std::optional<Span> span_of(const db::Session& session);

// The sessions of each call, as indexes into `sessions`, each call oldest first and the calls
// in the order of their first session in the list. A session joins the call before it (same
// customer, same invoice mark) when its start lies less than `gap_minutes` after the latest
// end in that call; overlapping sessions join too. A running session, one whose time cannot be
// read and, with a gap of 0, every session is a call of its own.
std::vector<std::vector<std::size_t>> group(const std::vector<db::Session>& sessions,
                                            int gap_minutes);

} // namespace calls
