// Short forms of the save data that the tests pass; fields not named stay empty. (Designated
// initializers that leave fields out draw -Wmissing-field-initializers from GCC 12.)
#pragma once

#include "core/db/customers.h"

#include <optional>
#include <string>

namespace testing_support {

inline db::CustomerData customer_named(std::optional<std::string> name, std::string tags = {},
                                       int favorite = 0) {
    db::CustomerData data;
    data.name = std::move(name);
    data.tags = std::move(tags);
    data.favorite = favorite;
    return data;
}

inline db::ConnectionData connection_to(std::string type, std::optional<std::string> address,
                                        std::string label = {}) {
    db::ConnectionData data;
    data.type = std::move(type);
    data.address = std::move(address);
    data.label = std::move(label);
    return data;
}

} // namespace testing_support
