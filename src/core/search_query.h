// A search text as its words, each compared by search key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace search_key {

// A text compared with many searches, its keys made once.
struct SearchText {
    explicit SearchText(std::string_view text);

    std::string plain;
    std::string merged;
};

class SearchQuery {
public:
    // The words are the pieces between ASCII white space; "%" and "_" are letters like others.
    explicit SearchQuery(std::string_view search);

    // Whether every word occurs in the text, each in plain form or with the umlaut spellings
    // merged (see search_key.h). No word holds white space, so none spans two lines of the text.
    bool matches(std::string_view text) const;
    bool matches(const SearchText& text) const;

private:
    struct Word {
        std::string plain;
        std::string merged;
    };
    // Makes the merged key of the text only when a word is missing from the plain one.
    template <class MergedText>
    bool _matches(const std::string& plain_text, MergedText&& merged_text) const;

    std::vector<Word> words_;
};

} // namespace search_key
