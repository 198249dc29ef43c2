// Text helpers the launchers share.
#pragma once

#include <string>
#include <string_view>

namespace connectors {

// The text without white space of any kind at both ends.
std::string trimmed(std::string_view text);

} // namespace connectors
