// The tags of all customers as the tag filter offers them, for either store.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// Adds the comma-separated entries of one tags text, trimmed, leaving out empty ones.
void add_tags(std::string_view stored, std::set<std::string>& tags);

// Sorted as the customer names are, in German order; tags equal in it keep the byte order of
// the set.
std::vector<std::string> in_german_order(const std::set<std::string>& tags);

} // namespace db
