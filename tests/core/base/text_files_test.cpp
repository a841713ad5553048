/*
 * Checks the text helpers used when writing files. csvCell puts an apostrophe before a cell a
 * spreadsheet would read as a formula but leaves real numbers alone, and csvCellValue takes that
 * apostrophe off again. jsonString and validUtf8 give well-formed UTF-8, putting U+FFFD in place
 * of bad bytes. The number texts use a point whatever the C locale. Each test is a table of inputs
 * and expected outputs, so a new rule needs a new row.
 */
#include "base/CsvCell.h"
#include "base/Ieee754.h"
#include "base/NumberText.h"
#include "base/Utf8Text.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace korvan {
namespace {

TEST(CsvCell, QuotesWhatASpreadsheetWouldTakeForAFormulaAndKeepsNumbers) {
    // A leading '=', '+', '-', '@' or tab gets an apostrophe. A cell that reads wholly as a
    // number, like -1.5 or -1e-07, is kept, while -1.5x and -inf are guarded. A cell holding a
    // comma, newline, carriage return or quote is also wrapped in quotes, with inner quotes
    // doubled, after the apostrophe is added.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"=1+2", "'=1+2"},
        {"+1 tag", "'+1 tag"},
        {"-tag", "'-tag"},
        {"-", "'-"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"-1.5", "-1.5"},
        {"12", "12"},
        {"-0", "-0"},
        {"2.5e-3", "2.5e-3"},
        {"-1e-07", "-1e-07"},
        {"-1.5x", "'-1.5x"},
        {"-inf", "'-inf"},
        {"12-13", "12-13"},
        {"a,b", "\"a,b\""},
        {"a\nb", "\"a\nb\""},
        {"", ""},
    };
    for (const auto& [text, cell] : cases)
        EXPECT_EQ(csvCell(text), cell) << '"' << text << '"';
    // A tab-separated file quotes tabs instead of commas.
    EXPECT_EQ(csvCell("a\tb", '\t'), "\"a\tb\"");
    // With a tab separator a comma needs no quoting, but the formula guard still applies, as the
    // next case shows.
    EXPECT_EQ(csvCell("a,b", '\t'), "a,b");
    EXPECT_EQ(csvCell("=x", '\t'), "'=x");
}

// Once a reader has unquoted a cell, the apostrophe csvCell put in front is taken off again;
// an apostrophe the text had of its own stays.
TEST(CsvCell, ItsValueIsTheTextWritten) {
    // Texts that start with their own apostrophe, such as "'", "'plain" and "''=x", check that
    // only the apostrophe csvCell added is taken off.
    for (const char* text : {"=1+2", "+1 tag", "-tag", "-", "@SUM(A1)", "\tx", "\rx", "-1.5", "plain", "'plain",
                             "'", "", "''=x"}) {
        std::string cell = csvCell(text);
        if (cell.size() >= 2 && cell.front() == '"') { // unquoted as a reader does
            cell = cell.substr(1, cell.size() - 2);
            // Each doubled quote becomes one. Searching again from at + 1 skips the quote just
            // kept, so a run of four quotes yields two.
            for (std::size_t at = cell.find("\"\""); at != std::string::npos; at = cell.find("\"\"", at + 1))
                cell.erase(at, 1);
        }
        EXPECT_EQ(csvCellValue(cell), text) << '"' << text << '"';
    }
    // A number with an apostrophe was not written by csvCell: it stays as it is.
    EXPECT_EQ(csvCellValue("'-1.5"), "'-1.5");
}

TEST(Utf8Text, JsonStringEscapesAndStaysValid) {
    const std::pair<std::string, std::string> cases[] = {
        {"TT-101", "\"TT-101\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("a\0\n\x1f", 4), "\"a\\u0000\\u000a\\u001f\""},
        {"Temp \xC2\xB0" "C", "\"Temp \xC2\xB0" "C\""},
        {"Temp \xB0" "C", "\"Temp \xEF\xBF\xBD" "C\""},
        {"", "\"\""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(jsonString(text), expected);
}

TEST(Utf8Text, ReplacesEveryByteOutsideAWellFormedSequence) {
    // Each rejected byte gets its own replacement character: two for the overlong pair, three for
    // the encoded surrogate, four for the code point above the maximum, and one per byte of a
    // sequence cut short. NUL is valid and kept.
    const std::pair<std::string, std::string> cases[] = {
        {"Temp \xC2\xB0"
         "C",
         "Temp \xC2\xB0"
         "C"},                                    // kept as it is
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // four bytes
        {"Temp \xB0"
         "C",
         "Temp \xEF\xBF\xBD"
         "C"},                                                                    // Latin-1 degree sign
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                 // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above U+10FFFF
        {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},                               // cut at the end
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [text, expected] : cases) {
        bool replaced = false;
        const std::string valid = validUtf8(text, &replaced);
        EXPECT_EQ(valid, expected);
        // replaced must be set exactly when the output differs from the input, so a caller can
        // warn only when text was changed.
        EXPECT_EQ(replaced, valid != text);
    }
}

TEST(NumberText, WritesAndReadsAPointWhateverTheCLibraryLocale) {
    // Where the system has a locale with a decimal comma, the texts stay the same under it.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A locale the system lacks is skipped, so on such a machine only the C locale is checked.
        if (std::setlocale(LC_ALL, locale) == nullptr)
            continue;
        EXPECT_EQ(fixedNumberText(23.5, 6), "23.500000") << locale;
        // -1e-7 rounds to zero at six decimals but keeps its sign.
        EXPECT_EQ(fixedNumberText(-1e-7, 6), "-0.000000") << locale;
        EXPECT_EQ(generalNumberText(23.5, 6), "23.5") << locale;
        EXPECT_EQ(generalNumberText(1e-5, 6), "1e-05") << locale;
        EXPECT_EQ(generalNumberText(0.1f, 9), "0.100000001") << locale;
        // The largest float has 39 integer digits; adding the point and six decimals gives 46
        // characters.
        EXPECT_EQ(fixedNumberText(std::numeric_limits<float>::max(), 6).size(), 39u + 7u) << locale;
        EXPECT_EQ(fixedFloatText(23.5f), "23.500000") << locale;
        EXPECT_EQ(shortFloatText(23.5f), "23.5") << locale;
        EXPECT_EQ(parseFloatNumber("1.5"), 1.5f) << locale;
        EXPECT_EQ(parseFloatNumber(" +1.5 "), 1.5f) << locale;
        EXPECT_EQ(parseFloatNumber("-2e3"), -2000.0f) << locale;
        // 1e-50 is below float's range and reads as 0 rather than being refused, while 1e39 is
        // above it and is refused in the list below.
        EXPECT_EQ(parseFloatNumber("1e-50"), 0.0f) << locale;
        // Refused: a decimal comma, empty or blank text, doubled signs, an overflowing exponent,
        // inf and nan, trailing letters, and hex.
        for (const char* refused : {"1,5", "", " ", "+-1", "++1", "1e39", "inf", "nan", "1.5x", "0x10"})
            EXPECT_EQ(parseFloatNumber(refused), std::nullopt) << locale << " '" << refused << "'";
    }
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
} // namespace korvan
