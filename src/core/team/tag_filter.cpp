#include "core/team/tag_filter.h"

#include "core/text.h"

namespace team {

namespace {

// The bytes of the character at `at`: a lead byte and the continuation bytes after it.
size_t character_length(std::string_view text, size_t at) {
    size_t end = at + 1;
    if (static_cast<unsigned char>(text[at]) >= 0xC0) {
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return end - at;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_character(std::string_view first, std::string_view second) {
    if (first.size() == 1 && second.size() == 1) {
        return ascii_lower(first[0]) == ascii_lower(second[0]);
    }
    return first == second;
}

// SQLite's LIKE without ESCAPE: "%" any characters, "_" one.
bool like(std::string_view text, std::string_view pattern) {
    size_t t = 0;
    size_t p = 0;
    std::optional<size_t> after_percent;
    size_t retry_at = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            after_percent = ++p;
            retry_at = t;
            continue;
        }
        if (p < pattern.size()) {
            const size_t text_length = character_length(text, t);
            const size_t pattern_length = character_length(pattern, p);
            if (pattern[p] == '_' ||
                same_character(text.substr(t, text_length), pattern.substr(p, pattern_length))) {
                t += text_length;
                p += pattern_length;
                continue;
            }
        }
        if (!after_percent) {
            return false;
        }
        // The last "%" takes one character more.
        retry_at += character_length(text, retry_at);
        t = retry_at;
        p = *after_percent;
    }
    while (p < pattern.size() && pattern[p] == '%') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

TagFilter::TagFilter(std::string_view tag)
    : everyone_(tag.empty()), pattern_("%," + text::without_spaces(tag) + ",%") {}

std::optional<std::string> TagFilter::framed(const std::optional<std::string>& tags) {
    if (!tags) {
        return std::nullopt;
    }
    return "," + text::without_spaces(*tags) + ",";
}

bool TagFilter::passes(const std::optional<std::string>& framed_tags) const {
    return everyone_ || (framed_tags && like(*framed_tags, pattern_));
}

} // namespace team
