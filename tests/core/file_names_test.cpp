#include "core/reports/file_names.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

TEST(FileNames, CustomerNamesBecomeSafeParts) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"Muster AG", "Muster-AG"},
        {"  Müller   Söhne  ", "Müller-Söhne"},
        {"Zoë & Ærø Straße", "Zoë-&-Ærø-Straße"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"Bau / Holz", "Bau-Holz"},
        {"Tab\there\nand line", "Tab-here-and-line"},
        {"with\x01"
         "control\x7f",
         "withcontrol"},
        {"Firma GmbH.", "Firma-GmbH"},
        {"Firma. . .", "Firma"},
        {"...versteckt", "versteckt"},
        // The names Windows keeps for devices, also with an extension; longer ones are free.
        {"CON", "CON_"},
        {"con", "con_"},
        {"Lpt9", "Lpt9_"},
        {"COM¹", "COM¹_"},
        {"NUL.txt", "NUL_.txt"},
        {"CONSOLE", "CONSOLE"},
        {"COM10", "COM10"},
        {"/\\:*?\"<>|", ""},
        {"", ""},
        {"kaputt \xff UTF-8", "kaputt-UTF-8"},
        // Capped at 50 characters, not bytes; what the cap leaves at the end goes as at any end.
        {repeated("é", 60), repeated("é", 50)},
        {repeated("Abcdefghi ", 4) + "Abcdefghi. Rest", repeated("Abcdefghi-", 4) + "Abcdefghi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reports::file_safe(c.name), c.expected) << c.name;
    }
}

TEST(FileNames, RangesNameMonthsAndYearsShort) {
    struct Case {
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"2026-12-01", "2026-12-31", "2026-12"},
        {"2028-02-01", "2028-02-29", "2028-02"},
        {"2026-02-01", "2026-02-28", "2026-02"},
        {"2026-01-01", "2026-12-31", "2026"},
        {"2026-01-01", "2026-01-31", "2026-01"},
        {"2026-12-01", "2026-12-15", "2026-12-01_2026-12-15"},
        {"2026-12-02", "2026-12-31", "2026-12-02_2026-12-31"},
        {"2026-11-01", "2026-12-31", "2026-11-01_2026-12-31"},
        {"2025-01-01", "2026-12-31", "2025-01-01_2026-12-31"},
        {"2026-12-31", "2026-12-01", "2026-12-31_2026-12-01"},
        {"2026-12-01", "2025-12-31", "2026-12-01_2025-12-31"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reports::range_part(c.from, c.to), c.expected) << c.from << " " << c.to;
    }
}

TEST(FileNames, ProposedNamesJoinPrefixCustomerAndRange) {
    EXPECT_EQ(reports::proposed_file_name("abrechnung", std::string("Muster AG"), "2026-12-01",
                                          "2026-12-31", "pdf"),
              "abrechnung_Muster-AG_2026-12.pdf");
    EXPECT_EQ(
        reports::proposed_file_name("Rapport", std::nullopt, "2026-12-01", "2026-12-15", "csv"),
        "Rapport_alle_2026-12-01_2026-12-15.csv");
    EXPECT_EQ(reports::proposed_file_name("Rapport", std::string("<>|"), "2026-01-01", "2026-12-31",
                                          "pdf"),
              "Rapport_alle_2026.pdf");
}

} // namespace
