#include "core/payment/code_text.h"

#include "core/text.h"

#include <algorithm>

namespace payment {
namespace {

// Blocks of `size` after a first block of `first` characters.
std::string blocks_after(std::string_view code, std::size_t first, std::size_t size) {
    std::string out(code.substr(0, first));
    for (std::size_t at = first; at < code.size(); at += size) {
        if (!out.empty()) {
            out += ' ';
        }
        out += code.substr(at, size);
    }
    return out;
}

} // namespace

std::string compact(std::string_view typed) {
    std::string code = text::without_spaces(typed);
    std::transform(code.begin(), code.end(), code.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return code;
}

std::string in_blocks(std::string_view code, std::size_t size) {
    return blocks_after(code, 0, size);
}

std::string in_blocks_from_right(std::string_view code, std::size_t size) {
    return blocks_after(code, code.size() % size, size);
}

} // namespace payment
