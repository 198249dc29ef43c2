#include "core/invoice_number.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

TEST(InvoiceNumberTest, PatternsGiveTheYearAndThePaddedCount) {
    const struct {
        const char* pattern;
        int year;
        std::int64_t sequence;
        const char* number;
    } cases[] = {
        {"{JJJJ}-{NNNN}", 2026, 1, "2026-0001"},
        {"{JJJJ}-{NNNN}", 2026, 42, "2026-0042"},
        {"{JJJJ}-{NNNN}", 2026, 9999, "2026-9999"},
        // Beyond its digits the count goes on with more.
        {"{JJJJ}-{NNNN}", 2026, 10000, "2026-10000"},
        {"{N}", 2026, 12, "12"},
        {"RE {JJJJ}/{NN} (Fernwartung)", 2027, 3, "RE 2027/03 (Fernwartung)"},
        {"{NNNNNN}-{JJJJ}", 2026, 7, "000007-2026"},
        // A brace that opens or closes no placeholder stays as it stands.
        {"}{NNN}-", 2026, 5, "}005-"},
        {"R{NN}{", 2026, 5, "R05{"},
        {"Rechnungsnummer für {JJJJ} Nr. {NNNNNNN}", 2026, 5,
         "Rechnungsnummer für 2026 Nr. 0000005"},
    };
    for (const auto& [pattern, year, sequence, number] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(billing::number_pattern_problem(pattern), std::nullopt);
        EXPECT_EQ(billing::invoice_number(pattern, year, sequence), number);
    }
}

TEST(InvoiceNumberTest, UnusablePatternsAreToldWhy) {
    const struct {
        const char* pattern;
        const char* told;
    } cases[] = {
        {"", "Das Nummernmuster braucht einen Zähler, zum Beispiel {NNNN}, damit jede Rechnung "
             "eine eigene Nummer bekommt."},
        {"{JJJJ}-0001", "Das Nummernmuster braucht einen Zähler, zum Beispiel {NNNN}, damit jede "
                        "Rechnung eine eigene Nummer bekommt."},
        {"{NN}-{NNN}", "Das Nummernmuster darf nur einen Zähler enthalten."},
        {"{JJ}-{NNNN}", "Das Nummernmuster enthält den unbekannten Platzhalter „{JJ}“. Es gibt "
                        "{JJJJ} für das Jahr und {N}, {NN}, {NNN} … für den Zähler."},
        {"{nnnn}", "Das Nummernmuster enthält den unbekannten Platzhalter „{nnnn}“. Es gibt "
                   "{JJJJ} für das Jahr und {N}, {NN}, {NNN} … für den Zähler."},
        {"{-{NNN}}", "Das Nummernmuster enthält den unbekannten Platzhalter „{-{NNN}“. Es gibt "
                     "{JJJJ} für das Jahr und {N}, {NN}, {NNN} … für den Zähler."},
        {"{}{N}", "Das Nummernmuster enthält den unbekannten Platzhalter „{}“. Es gibt {JJJJ} "
                  "für das Jahr und {N}, {NN}, {NNN} … für den Zähler."},
        {"Rechnungsnummer für das Jahr {JJJJ}: {NNNN}", "Das Nummernmuster ist zu lang: höchstens "
                                                        "40 Zeichen."},
    };
    for (const auto& [pattern, told] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(billing::number_pattern_problem(pattern), std::optional<std::string>(told));
        EXPECT_THROW(billing::invoice_number(pattern, 2026, 1), std::invalid_argument);
    }
}

TEST(InvoiceNumberTest, OnlyANumberThatShowsTheYearCountsPerYear) {
    EXPECT_TRUE(billing::counts_per_year("{JJJJ}-{NNNN}"));
    EXPECT_TRUE(billing::counts_per_year("{NNNN}/{JJJJ}"));
    EXPECT_FALSE(billing::counts_per_year("RE-{NNNNN}"));
    EXPECT_FALSE(billing::counts_per_year("JJJJ-{NNNN}"));
}

} // namespace
