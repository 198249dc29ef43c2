#include "core/text_case.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(TextCaseTest, LowersLatinGreekAndCyrillicLettersAndKeepsEverythingElse) {
    struct Case {
        std::string text;
        std::string lower;
    };
    const std::vector<Case> cases = {
        {"Hans MUSTER 42", "hans muster 42"},
        {"@AZ[`az{ \x7f", "@az[`az{ \x7f"},
        {"ÄÖÜ äöü ß ẞ", "äöü äöü ß ß"},
        {"ÀÉÎÕØÞ × ÷", "àéîõøþ × ÷"},
        {"ŁÓDŹ ŻÓŁW ČŘŠ Ő İ Ÿ", "łódź żółw čřš ő i ÿ"},
        {"ǄǅǆǇ ǲ Ș Ț", "ǆǆǆǉ ǳ ș ț"},
        {"ΑΘΩ ΣΣ ЁЖЯ Ґ", "αθω σσ ёжя ґ"},
        {"Ạ Ỳ", "ạ ỳ"},
        {"€ 😀 中文", "€ 😀 中文"},
        // Bytes that are not UTF-8 pass unchanged, the letters around them are lowered.
        {"A\xC3\x28Z", "a\xC3\x28z"},
        {"\xC0\x81X\xE0\x80\x80", "\xC0\x81x\xE0\x80\x80"},
        {"\xED\xA0\x80\xC3", "\xED\xA0\x80\xC3"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_case::to_lower(c.text), c.lower);
    }
}

} // namespace
