#include "core/search_key.h"
#include "core/search_query.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(SearchKeyTest, FoldsCaseAccentsAndGermanSpellings) {
    struct Case {
        std::string text;
        std::string plain;
        std::string merged;
    };
    const std::vector<Case> cases = {
        {"Ärztehaus", "arztehaus", "arztehaus"},
        {"MÜLLER Müller", "muller muller", "muller muller"},
        {"Mueller MUELLER", "mueller mueller", "muller muller"},
        {"Weiß WEISS Straße ẞ", "weiss weiss strasse ss", "weiss weiss strasse ss"},
        {"Hôtel Café Señor Ça", "hotel cafe senor ca", "hotel cafe senor ca"},
        {"Æbeltoft Œuvre Øst", "aebeltoft oeuvre ost", "abeltoft ouvre ost"},
        {"Łódź Čech Ștefan İzmir", "lodz cech stefan izmir", "lodz cech stefan izmir"},
        {"Quelle Poet Michael", "quelle poet michael", "qulle pot michal"},
        // Only the e right after a, o or u goes: the second e of "uee" stays.
        {"Buee", "buee", "bue"},
        // Accents given as combining marks (u and U+0308) are dropped.
        {"Mu\xCC\x88ller", "muller", "muller"},
        {"ΑΘΗΝΑ Жук", "αθηνα жук", "αθηνα жук"},
        {"100% a_b 😀 €", "100% a_b 😀 €", "100% a_b 😀 €"},
        {"A\xC3\x28Z \xFF", "a\xC3\x28z \xFF", "a\xC3\x28z \xFF"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(search_key::plain(c.text), c.plain);
        EXPECT_EQ(search_key::merged(search_key::plain(c.text)), c.merged);
    }
}

TEST(SearchKeyTest, QueryNeedsEveryWordInTheTextInEitherForm) {
    struct Case {
        std::string search;
        std::string text;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"übersetzungen", "Schneider Übersetzungen", true},
        {"MÜLLER", "Müller", true},
        {"mueller", "Müller", true},
        {"muller", "Müller", true},
        {"müller", "Mueller", true},
        {"weiss", "Weiß", true},
        {"weiß", "WEISS", true},
        {"hotel", "Hôtel", true},
        {"ärzte", "Ärztehaus", true},
        {"quelle", "Quelle", true},
        // A word that starts inside "ue" still finds the plain text.
        {"er", "Mauer", true},
        {"eller", "Mueller", true},
        {"mül", "Mole", false},
        {"muel", "Mole", false},
        {"mueller", "Muller", true},
        {"müller", "Miller", false},
        {"weis", "Weiß", true},
        {"weisss", "Weiß", false},
        // Wildcard characters of LIKE are plain letters.
        {"%", "Hans Muster", false},
        {"_", "Hans Muster", false},
        {"M_ster", "Hans Muster", false},
        {"Han%ter", "Hans Muster", false},
        {"100%", "Rabatt 100%", true},
        {"a_b", "Server a_b", true},
        // Every word, anywhere and in any order, but none across a line break.
        {"gmbh weiss", "Weiß Treuhand GmbH", true},
        {"weiss  gmbh", "Weiß GmbH", true},
        {"gmbh weiss", "Weiß AG", false},
        {"hans muster", "Muster\nHans", true},
        {"ansmu", "Hans\nMuster", false},
        {"s\tm", "Hans Muster", true},
        {"   ", "Hans", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("search: " + c.search + ", text: " + c.text);
        EXPECT_EQ(search_key::SearchQuery(c.search).matches(c.text), c.matches);
    }
}

} // namespace
