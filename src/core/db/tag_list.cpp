#include "core/db/tag_list.h"

#include "core/search_key.h"
#include "core/text.h"

#include <algorithm>
#include <utility>

namespace db {

void add_tags(std::string_view stored, std::set<std::string>& tags) {
    while (true) {
        const size_t comma = stored.find(',');
        const std::string_view piece = text::trimmed(stored.substr(0, comma));
        if (!piece.empty()) {
            tags.emplace(piece);
        }
        if (comma == std::string_view::npos) {
            return;
        }
        stored.remove_prefix(comma + 1);
    }
}

std::vector<std::string> in_german_order(const std::set<std::string>& tags) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(tags.size());
    for (const std::string& tag : tags) {
        keyed.emplace_back(search_key::plain(tag), tag);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, tag] : keyed) {
        sorted.push_back(std::move(tag));
    }
    return sorted;
}

} // namespace db
