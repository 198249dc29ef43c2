#include "core/constants.h"

#include <algorithm>

namespace constants {

namespace {
const ConnectionType* find_type(std::string_view key) {
    const auto* it = std::find_if(CONNECTION_TYPES.begin(), CONNECTION_TYPES.end(),
                                  [key](const ConnectionType& type) { return type.key == key; });
    return it == CONNECTION_TYPES.end() ? nullptr : it;
}
} // namespace

std::string type_label(std::string_view key) {
    const ConnectionType* type = find_type(key);
    return std::string(type ? type->label : key);
}

std::string type_placeholder(std::string_view key) {
    const ConnectionType* type = find_type(key);
    return type ? std::string(type->placeholder) : std::string();
}

} // namespace constants
