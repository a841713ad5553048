/*
 * Checks the register map writers. CSV text has CRLF row ends, quoting and the formula guard. JSON
 * text writes number columns as numbers and replaces non-UTF-8 text under a warning. The format is
 * chosen from the file suffix, and writeMapFile leaves a target it cannot write unchanged.
 */
#include "export/RegisterMapFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvan {
namespace {

TEST(RegisterMapTableRules, FilesFollowTheirSuffixAndAFailedWriteKeepsTheOldFile) {
    MapTable table;
    table.header = {"Register", "Text"};
    // numberColumns lists zero-based columns written as JSON numbers. Here that is Register, so
    // "5" becomes 5 while Text stays a string.
    table.numberColumns = {0};
    table.rows = {{"5", "a, \"b\""}};
    EXPECT_EQ(csvText(table), "Register,Text\r\n5,\"a, \"\"b\"\"\"\r\n");
    EXPECT_EQ(jsonText(table, {"w"}),
              "{\n  \"rows\": [\n    {\"Register\": 5, \"Text\": \"a, \\\"b\\\"\"}\n  ],\n"
              "  \"warnings\": [\n    \"w\"\n  ]\n}\n");
    // The suffix test ignores case, since .CSV is taken as CSV; an unknown suffix gives no format.
    EXPECT_EQ(mapFileFormat("a.CSV"), MapFileFormat::Csv);
    EXPECT_EQ(mapFileFormat("a.json"), MapFileFormat::Json);
    EXPECT_EQ(mapFileFormat("a.txt"), std::nullopt);

    test::TempDir folder;
    const std::string csv = folder.file("map.csv");
    // writeMapFile returns an empty text on success and an error text otherwise.
    EXPECT_EQ(writeMapFile(csv, table, {}), "");
    EXPECT_EQ(test::readFile(csv), csvText(table));
    const std::string text = folder.file("map.txt");
    test::writeFile(text, "keep me");
    // A .txt target has no format, so the write is refused and the existing file keeps its
    // contents.
    EXPECT_FALSE(writeMapFile(text, table, {}).empty());
    EXPECT_EQ(test::readFile(text), "keep me");
    // A folder where the file should be is refused and left alone.
    EXPECT_FALSE(writeMapFile(folder.path(), table, {}).empty());
}

TEST(RegisterMapTableRules, CsvCellsThatWouldStartAFormulaAreQuotedAndNumbersStayNumbers) {
    MapTable table;
    table.header = {"Register", "Name", "Value"};
    table.numberColumns = {0};
    // Register is a number column. In the other columns -1.5 and -2 stay as written, while a lone
    // '-', +1 and @cmd get the apostrophe.
    table.rows = {{"5", "=HYPERLINK(\"http://x\",\"y\")", "-1.5"}, {"6", "@cmd", "-"}, {"7", "+1", "-2"}};
    EXPECT_EQ(csvText(table), "Register,Name,Value\r\n"
                              "5,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",-1.5\r\n"
                              "6,'@cmd,'-\r\n"
                              "7,'+1,-2\r\n");
}

TEST(RegisterMapTableRules, JsonIsValidUtf8WithAWarningWhenANameWasNot) {
    MapTable table;
    table.header = {"Register", "Name"};
    table.numberColumns = {0};
    table.rows = {{"5", "Temp \xB0"
                        "C \x01 \"q\" \\"},
                  {"-", "ok"}};
    std::vector<std::string> added;
    // The third argument collects the warnings jsonText adds itself. The passed-in warning is
    // cleaned of its bad byte too, and the added invalidUtf8Warning comes after it in the file.
    const std::string text = jsonText(table, {"bad \xFF warning"}, &added);
    nlohmann::json json;
    ASSERT_NO_THROW(json = nlohmann::json::parse(text)) << text;
    EXPECT_EQ(json["rows"][0]["Register"], 5);
    EXPECT_EQ(json["rows"][0]["Name"], "Temp \xEF\xBF\xBD"
                                       "C \x01 \"q\" \\");
    // A number column that holds no number is written as a text.
    EXPECT_EQ(json["rows"][1]["Register"], "-");
    EXPECT_EQ(json["warnings"][0], "bad \xEF\xBF\xBD warning");
    EXPECT_EQ(json["warnings"][1], std::string(invalidUtf8Warning));
    EXPECT_EQ(added, std::vector<std::string>{std::string(invalidUtf8Warning)});

    // Valid text raises no warning.
    added.clear();
    table.rows = {{"5", "Temp \xC2\xB0"
                        "C"}};
    EXPECT_TRUE(nlohmann::json::accept(jsonText(table, {}, &added)));
    EXPECT_TRUE(added.empty());
}

} // namespace
} // namespace korvan
