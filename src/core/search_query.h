// A search text as its words, each compared by search key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace search_key {

class SearchQuery {
public:
    // The words are the pieces between ASCII white space; "%" and "_" are letters like others.
    explicit SearchQuery(std::string_view search);

    // Whether every word occurs in the text, each in plain form or with the umlaut spellings
    // merged (see search_key.h). No word holds white space, so none spans two lines of the text.
    bool matches(std::string_view text) const;

private:
    struct Word {
        std::string plain;
        std::string merged;
    };
    std::vector<Word> words_;
};

} // namespace search_key
