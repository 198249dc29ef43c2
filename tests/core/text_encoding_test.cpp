#include "core/importing/csv_table.h"
#include "core/text_encoding.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace {

using text_encoding::Encoding;

TEST(TextEncodingTest, DetectsTheEncodingAndDecodesToUtf8) {
    const struct {
        std::string bytes;
        Encoding encoding;
        std::string text;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "Z\xC3\xBCrich",
         Encoding::Utf8Bom, "Zürich"},
        {"Z\xC3\xBCrich", Encoding::Utf8, "Zürich"},
        {"plain", Encoding::Utf8, "plain"},
        {std::string("\xFF\xFE"
                     "Z\0\xFC\0r\0",
                     8),
         Encoding::Utf16Le, "Zür"},
        {std::string("\xFE\xFF\0Z\0\xFC\0r", 8), Encoding::Utf16Be, "Zür"},
        // A character beyond U+FFFF comes as a pair of UTF-16 units.
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Encoding::Utf16Le, "\xF0\x9F\x98\x80"},
        {"\xE4\xF6\xFC \x80 \xC4\xD6\xDC\xDF", Encoding::Windows1252, "äöü € ÄÖÜß"},
        // Windows-1252's own characters at 0x80-0x9F, and a byte it leaves unassigned.
        {"\x84Gr\xFC\xDF\x93 \x96 \x99 \x8A\x9A \x81", Encoding::Windows1252,
         "„Grüß“ – ™ Šš \xC2\x81"},
    };
    for (const auto& [bytes, encoding, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text_encoding::detect(bytes), encoding);
        EXPECT_EQ(text_encoding::to_utf8(bytes, encoding), text);
    }
}

TEST(TextEncodingTest, BytesThatAreNoTextInTheChosenEncodingFailClearly) {
    const struct {
        std::string bytes;
        Encoding encoding;
        std::string message_part;
    } cases[] = {
        {"M\xFCller", Encoding::Utf8, "kein gültiges UTF-8"},
        {std::string("\xFF\xFEZ\0Z", 5), Encoding::Utf16Le, "mitten in einem UTF-16-Zeichen"},
        {std::string("\xFF\xFE\x3D\xD8Z\0", 6), Encoding::Utf16Le, "kein gültiges UTF-16"},
    };
    for (const auto& [bytes, encoding, message_part] : cases) {
        try {
            text_encoding::to_utf8(bytes, encoding);
            ADD_FAILURE() << "no error for " << message_part;
        } catch (const text_encoding::DecodeError& error) {
            EXPECT_NE(std::string(error.what()).find(message_part), std::string::npos)
                << error.what();
        }
    }
}

std::string fixture(const char* name) {
    return testing_support::read_file(platform::path_from_utf8(WARTORIUM_FIXTURES) / name);
}

TEST(TextEncodingTest, SpreadsheetFilesReadAsTheSameTableWhateverTheirEncodingAndDelimiter) {
    const importing::Table expected = importing::read_table(fixture("excel_utf8_semikolon.csv"));
    ASSERT_EQ(expected.records.size(), 6u);
    EXPECT_EQ(expected.records[1].cells[0], "Hans Müller");
    const struct {
        const char* name;
        Encoding encoding;
        char delimiter;
    } cases[] = {
        {"excel_utf8_semikolon.csv", Encoding::Utf8Bom, ';'},
        {"excel_ansi_semikolon.csv", Encoding::Windows1252, ';'},
        {"excel_unicode_text.txt", Encoding::Utf16Le, '\t'},
        {"calc_komma.csv", Encoding::Utf8, ','},
        {"calc_tab.csv", Encoding::Utf8, '\t'},
    };
    for (const auto& [name, encoding, delimiter] : cases) {
        SCOPED_TRACE(name);
        const importing::Table table = importing::read_table(fixture(name));
        EXPECT_EQ(table.encoding, encoding);
        EXPECT_EQ(table.delimiter, delimiter);
        ASSERT_EQ(table.records.size(), expected.records.size());
        for (std::size_t row = 0; row < table.records.size(); ++row) {
            std::vector<std::string> cells = table.records[row].cells;
            // "Unicode-Text" keeps a line break inside a cell as CR LF.
            for (std::string& cell : cells) {
                std::erase(cell, '\r');
            }
            EXPECT_EQ(cells, expected.records[row].cells) << "row " << row;
        }
    }
}

TEST(TextEncodingTest, AChosenEncodingAndDelimiterOverrideTheDetectedOnes) {
    const std::string bytes = "Name;Ort,Land\r\nM\xFCller;Bern,CH\r\n";
    const importing::Table detected = importing::read_table(bytes);
    EXPECT_EQ(detected.encoding, Encoding::Windows1252);
    EXPECT_EQ(detected.records[1].cells, (std::vector<std::string>{"Müller", "Bern,CH"}));
    const importing::Table chosen = importing::read_table(bytes, {Encoding::Windows1252, ','});
    EXPECT_EQ(chosen.delimiter, ',');
    EXPECT_EQ(chosen.records[1].cells, (std::vector<std::string>{"Müller;Bern", "CH"}));
}

} // namespace
