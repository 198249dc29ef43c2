// The customer list's tag filter as the local store's query applies it (LIKE in SQLite,
// core/db/customer_list_query.h): the tag without blanks, between commas, somewhere in the
// customer's tags without blanks between commas; ASCII letters without case, "%" and "_"
// as wildcards of any characters and of one. Customers without tags (NULL) pass only the
// empty tag, which every customer passes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace team {

class TagFilter {
public:
    explicit TagFilter(std::string_view tag);

    // A customer's tags as the filter compares them; made once for many filters.
    static std::optional<std::string> framed(const std::optional<std::string>& tags);

    bool passes(const std::optional<std::string>& framed_tags) const;

private:
    bool everyone_;
    std::string pattern_;
};

} // namespace team
