#include "core/constants.h"

#include "core/connectors/connection_kinds.h"

namespace constants {

std::string type_label(std::string_view key) {
    const connectors::ConnectionKind* kind = connectors::find_kind(key);
    return std::string(kind ? kind->label : key);
}

std::string type_placeholder(std::string_view key) {
    const connectors::ConnectionKind* kind = connectors::find_kind(key);
    return kind ? std::string(kind->placeholder) : std::string();
}

} // namespace constants
