// Where the saves of many rows go, one after another inside a transaction the caller holds: the
// local file's connection or the team server's. The imports write through it, either store.
#pragma once

#include "core/db/records.h"

#include <cstdint>
#include <optional>
#include <string>

namespace db {

struct CustomerData;
struct CustomerAddress;
struct ConnectionData;

class RowWriter {
public:
    virtual ~RowWriter() = default;

    // Inserts and returns the new row's id.
    virtual Id customer(const CustomerData& data) = 0;
    virtual Id connection(Id cid, const ConnectionData& data) = 0;
    // As set_hourly_rate and set_address.
    virtual void hourly_rate(Id cid, std::optional<std::int64_t> cents) = 0;
    virtual void address(Id cid, const CustomerAddress& address) = 0;
    // The credential entry of that name the customer's connections may use: its own first,
    // else one for every customer; nothing when there is none.
    virtual std::optional<Id> credential_named(Id cid, const std::string& name) = 0;
};

} // namespace db
