// A customer's prepaid hour blocks read on the team server inside an operation already running
// on its connection, such as the invoice's.
#pragma once

#include "core/db/hour_blocks.h"
#include "core/team/connection.h"

namespace team {

db::BlockHistory block_history_in(Connection& connection, db::Id cid);

} // namespace team
