#include "core/search_query.h"

#include "core/search_key.h"

#include <optional>

namespace search_key {

namespace {

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

SearchQuery::SearchQuery(std::string_view search) {
    size_t at = 0;
    while (at < search.size()) {
        if (is_white_space(search[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < search.size() && !is_white_space(search[end])) {
            ++end;
        }
        std::string word = plain(search.substr(at, end - at));
        std::string merged_word = merged(word);
        words_.push_back({std::move(word), std::move(merged_word)});
        at = end;
    }
}

SearchText::SearchText(std::string_view text)
    : plain(search_key::plain(text)), merged(search_key::merged(plain)) {}

template <class MergedText>
bool SearchQuery::_matches(const std::string& plain_text, MergedText&& merged_text) const {
    for (const Word& word : words_) {
        if (plain_text.find(word.plain) != std::string::npos) {
            continue;
        }
        if (merged_text().find(word.merged) == std::string::npos) {
            return false;
        }
    }
    return true;
}

bool SearchQuery::matches(std::string_view text) const {
    const std::string plain_text = plain(text);
    std::optional<std::string> merged_text;
    return _matches(plain_text, [&]() -> const std::string& {
        if (!merged_text) {
            merged_text = merged(plain_text);
        }
        return *merged_text;
    });
}

bool SearchQuery::matches(const SearchText& text) const {
    return _matches(text.plain, [&]() -> const std::string& { return text.merged; });
}

} // namespace search_key
