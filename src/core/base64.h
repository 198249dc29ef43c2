// Standard Base64: the alphabet with "+" and "/", "=" padding, no line breaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base64 {

std::string encode(std::string_view bytes);

// The bytes of a Base64 text. Characters outside the alphabet are skipped and decoding ends
// where the padding completes a group; a text whose groups stay incomplete gives nothing.
std::optional<std::string> decode(std::string_view text);

} // namespace base64
