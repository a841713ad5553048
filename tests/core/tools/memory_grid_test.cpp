// The memory display's grids and ".data" files: where a reply's bytes go, the 2999 clip,
// what Send takes from the grid, the editor's rule, and the file written and read back.
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "tools/MemoryDataFile.h"
#include "tools/MemoryGrid.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Builds a reply block of `count` bytes counting up from `first` at `address`. The cast wraps past
// 0xFF, so first 0xF0 with 64 bytes gives F0 to FF and then 00 to 2F.
MemoryBlock block(std::uint16_t address, std::size_t count, std::uint8_t first = 0) {
    MemoryBlock b;
    b.address = address;
    for (std::size_t i = 0; i < count; ++i)
        b.data.push_back(static_cast<std::uint8_t>(first + i));
    return b;
}

// A full output grid with a pattern of bytes and empty cells.
MemoryGrid filledOutput() {
    // Cells where (r + c) % 5 is 0 stay empty, and the rest hold AB or 5C depending on (r + c) %
    // 3. In row 0, column 0 is empty, column 3 is "ab" (stored as AB), and columns 1, 2 and 4 are
    // 5C.
    MemoryGrid grid(outputMemoryArea);
    for (std::size_t r = 0; r < grid.rowCount(); ++r)
        for (std::size_t c = 0; c < memoryRowBytes; ++c)
            if ((r + c) % 5 != 0)
                grid.edit(r, c, (r + c) % 3 == 0 ? "ab" : "5C");
    return grid;
}

// Rows are 16 bytes, labelled by their decimal start address. The input area 0-2999 needs 188
// rows, and its last row, at 2992, has only columns 0-7 (2992-2999) inside. The output area
// 3000-4999 fills 125 full rows, the last at 4984.
TEST(MemoryGrid, RowsAndAddressesOfBothAreas) {
    const MemoryGrid input(inputMemoryArea);
    const MemoryGrid output(outputMemoryArea);
    EXPECT_EQ(input.rowCount(), 188u);
    EXPECT_EQ(output.rowCount(), 125u);
    EXPECT_EQ(input.rowAddressText(0), "0000");
    EXPECT_EQ(input.rowAddressText(1), "0016");
    EXPECT_EQ(input.rowAddressText(187), "2992");
    EXPECT_EQ(output.rowAddressText(124), "4984");
    EXPECT_FALSE(input.beyondArea(187, 7));
    EXPECT_TRUE(input.beyondArea(187, 8));
    EXPECT_FALSE(output.beyondArea(124, 15));
}

// One reply shown: firstRow and endRow are the half-open row range that show returns, and lastRow
// and lastColumn locate the final byte kept.
struct ShowCase {
    std::uint16_t address;
    std::size_t count;
    std::size_t firstRow, endRow;
    std::size_t lastRow, lastColumn; // the last cell filled
};

class MemoryGridShow : public testing::TestWithParam<ShowCase> {};

TEST_P(MemoryGridShow, BytesGoToTheirRowsAndStopAtTheAreasEnd) {
    const ShowCase c = GetParam();
    // Addresses from 3000 up belong to the output area, lower ones to the input area.
    MemoryGrid grid(c.address >= 3000 ? outputMemoryArea : inputMemoryArea);
    const auto rows = grid.show(block(c.address, c.count, 0xF0));
    EXPECT_EQ(rows, std::make_pair(c.firstRow, c.endRow));
    EXPECT_EQ(grid.cell(c.firstRow, 0), "F0");
    std::size_t filled = 0;
    for (const MemoryRow& row : grid.rows())
        for (const std::string& cell : row)
            filled += cell.empty() ? 0 : 1;
    // The filled cells must equal the bytes kept. For 2944 with 64 bytes that is (187 - 184) * 16
    // + 7 + 1 = 56, with the 8 bytes past 2999 dropped.
    EXPECT_EQ(filled, (c.lastRow - c.firstRow) * 16 + c.lastColumn + 1);
    EXPECT_FALSE(grid.cell(c.lastRow, c.lastColumn).empty());
}

// For 3000 with 89 bytes, rows 0-4 fill and 9 cells of row 5 do: 5 * 16 + 9 = 89. For 4984 with
// 64, only the 16 bytes of row 124 are kept, and 2992 keeps 8.
INSTANTIATE_TEST_SUITE_P(Replies, MemoryGridShow,
                         testing::Values(ShowCase{0, 64, 0, 4, 3, 15},         // rows 0000-0048
                                         ShowCase{2944, 64, 184, 188, 187, 7}, // only 56 bytes up to 2999
                                         ShowCase{2992, 64, 187, 188, 187, 7},
                                         ShowCase{3000, 89, 0, 6, 5, 8},          // the most a reply carries
                                         ShowCase{4984, 64, 124, 125, 124, 15})); // never past the grid

// A refused edit returns false and leaves the cell as it was, so each bad text below keeps the 7F
// typed before it. An accepted lowercase text is stored uppercase.
TEST(MemoryGrid, EditsTakeTwoHexDigitsOnly) {
    MemoryGrid grid(outputMemoryArea);
    EXPECT_TRUE(grid.edit(0, 0, "3c"));
    struct Case {
        const char* text;
        const char* shown;
    };
    // These are refused in turn: a non-hex digit, three digits, an empty text and a leading space.
    // The last case shows that a valid edit still lands after them.
    for (const Case c : {Case{"7f", "7F"}, Case{"7G", "7F"}, Case{"123", "7F"}, Case{"", "7F"},
                         Case{" 1", "7F"}, Case{"a0", "A0"}}) {
        grid.edit(0, 1, c.text);
        EXPECT_EQ(grid.cell(0, 1), c.shown) << c.text;
    }
    EXPECT_EQ(grid.cell(0, 0), "3C");
}

// The cells past 2999 in the input area's last row are never filled, whatever fills the grid.
TEST(MemoryGrid, NothingFillsACellBeyondTheArea) {
    MemoryGrid grid(inputMemoryArea);
    // Column 7 of row 187 is address 2999 and takes an edit. Column 8 would be 3000, so the edit
    // is refused and the cell stays empty.
    EXPECT_TRUE(grid.edit(187, 7, "11"));
    EXPECT_FALSE(grid.edit(187, 8, "22"));
    EXPECT_EQ(grid.cell(187, 8), "");

    // setRows clips too: all 16 cells of row 187 are given 33, and only the 8 inside the area keep
    // it.
    std::vector<MemoryRow> rows(188);
    rows[187].fill("33");
    grid.setRows(rows);
    for (std::size_t c = 0; c < memoryRowBytes; ++c)
        EXPECT_EQ(grid.cell(187, c), c < 8 ? "33" : "") << c;

    // A file that gives those cells bytes is not this grid's, and is refused as a whole.
    test::TempDir dir;
    test::ScriptedPrompt prompt;
    std::string text;
    for (int row = 0; row < 188; ++row)
        text += row < 187 ? "NO 01 \r\r\n" : "44 44 44 44 44 44 44 44 44 \r\r\n";
    test::writeFile(dir.file("input.data"), text);
    // A refused load must leave every row as it was, including the 33s set above, and show exactly
    // one message.
    const auto before = grid.rows();
    EXPECT_FALSE(loadMemoryData(dir.file("input.data"), grid, prompt));
    EXPECT_EQ(grid.rows(), before);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].find("Line 188 holds a byte in column 9, past the last address 2999"),
              std::string::npos)
        << prompt.shown[0];
}

TEST(MemoryGrid, SendTakesTheFourRowsFromTheTopOneAndStaysInTheArea) {
    MemoryGrid grid(outputMemoryArea);
    // Bytes 1 to 64 fill rows 0-3. Then row 1 column 5 is edited, and row 0 column 3 is emptied
    // through setRows.
    grid.show(block(3000, 64, 1));
    grid.edit(1, 5, "ee");
    grid.setRows([&] {
        auto rows = grid.rows();
        rows[0][3].clear(); // an empty cell goes as 00
        return rows;
    }());
    // sendBytes takes the 64 cells of four rows starting at the given row, row by row. So byte 16
    // + 5 is row 1 column 5, and byte 63 is the last cell of row 3, holding 64.
    const Bytes bytes = grid.sendBytes(0);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[16 + 5], 0xEE);
    EXPECT_EQ(bytes[63], 64);
    // blockAddress is the row's start address, pulled back so that 64 bytes still fit in the area.
    // Input row 187 gives 2944, and 2944 + 63 = 2999.
    EXPECT_EQ(grid.blockAddress(0), 3000);
    EXPECT_EQ(grid.blockAddress(10), 3160);
    EXPECT_EQ(grid.blockAddress(124), 4936); // 4936-4999: never past the output area
    EXPECT_EQ(MemoryGrid(inputMemoryArea).blockAddress(187), 2944);
    // A row past the grid gives 64 zero bytes instead of failing.
    EXPECT_EQ(grid.sendBytes(200), Bytes(64, 0));
}

TEST(MemoryGrid, AnEditedByteStaysThroughRefreshesUntilReverted) {
    MemoryGrid grid(outputMemoryArea);
    // A cell edited by hand is held: show overwrites every other cell but not that one.
    grid.show(block(3000, 64, 0x10));
    ASSERT_TRUE(grid.edit(0, 1, "ee"));
    EXPECT_FALSE(grid.edit(0, 2, "7G")); // a refused edit holds nothing
    EXPECT_TRUE(grid.held(0, 1));
    EXPECT_FALSE(grid.held(0, 2));

    // The refresh goes on for every other cell; the edited one keeps what was typed.
    grid.show(block(3000, 64, 0x40));
    EXPECT_EQ(grid.cell(0, 1), "EE");
    EXPECT_EQ(grid.cell(0, 0), "40");
    EXPECT_EQ(grid.cell(0, 2), "42");
    EXPECT_TRUE(grid.anyHeld());

    // Reverted, it shows what the gateway answered last, and the refresh has it again.
    EXPECT_TRUE(grid.revert(0, 1));
    EXPECT_EQ(grid.cell(0, 1), "41");
    EXPECT_FALSE(grid.held(0, 1));
    EXPECT_FALSE(grid.revert(0, 1));
    EXPECT_FALSE(grid.anyHeld());
    grid.show(block(3000, 64, 0x60));
    EXPECT_EQ(grid.cell(0, 1), "61");

    // Before any read a reverted cell is empty again.
    MemoryGrid fresh(outputMemoryArea);
    fresh.edit(7, 3, "01");
    fresh.edit(7, 3, "02");
    EXPECT_TRUE(fresh.revert(7, 3));
    EXPECT_EQ(fresh.cell(7, 3), "");
}

TEST(MemoryGrid, ASendLetsGoOfTheEditedBytesItWrote) {
    MemoryGrid grid(outputMemoryArea);
    grid.show(block(3000, 64, 0x10));
    grid.edit(0, 1, "EE");
    grid.edit(0, 2, "AA");
    grid.edit(10, 0, "55"); // outside the block sent
    // After sent, only cell 0,1 is let go. Cell 0,2 was retyped after sendBytes and stays held,
    // and cell 10,0 lies outside 3000-3063 and stays held too.
    Bytes sent = grid.sendBytes(0);
    grid.edit(0, 2, "BB"); // typed again while the Send was on its way
    grid.sent(3000, sent);
    EXPECT_FALSE(grid.held(0, 1));
    EXPECT_TRUE(grid.held(0, 2));
    EXPECT_TRUE(grid.held(10, 0));
    grid.show(block(3000, 64, 0x20));
    EXPECT_EQ(grid.cell(0, 1), "21");
    EXPECT_EQ(grid.cell(0, 2), "BB");

    // revertAll returns a first row and an end row, like show. The held cells in rows 0 and 10
    // give 0 and 11, and with nothing held it gives 0 and 0. Row 10 reverts to empty because no
    // read covered it.
    EXPECT_EQ(grid.revertAll(), std::make_pair(std::size_t{0}, std::size_t{11}));
    EXPECT_EQ(grid.cell(0, 2), "22");
    EXPECT_EQ(grid.cell(10, 0), "");
    EXPECT_FALSE(grid.anyHeld());
    EXPECT_EQ(grid.revertAll(), std::make_pair(std::size_t{0}, std::size_t{0}));

    // An emptied grid or a loaded file lets every cell go.
    grid.edit(3, 3, "33");
    // Passing the grid's own rows back through setRows still releases the held cell.
    grid.setRows(grid.rows());
    EXPECT_FALSE(grid.anyHeld());
    grid.edit(3, 3, "34");
    grid.clear();
    EXPECT_FALSE(grid.anyHeld());
    EXPECT_EQ(grid.cell(3, 3), "");
}

TEST(MemoryDataFile, TheFileHoldsEveryRowAsSixteenFields) {
    MemoryGrid grid(inputMemoryArea);
    grid.show(block(0, 2, 0xA0));
    const std::string text = memoryDataText(grid);
    const std::string first = "A0 A1 NO NO NO NO NO NO NO NO NO NO NO NO NO NO \r\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(text.size(), 188 * first.size());
}

TEST(MemoryDataFile, SavedAndLoadedBackTheOutputGridIsTheSame) {
    test::TempDir dir;
    test::ScriptedPrompt prompt;
    const MemoryGrid saved = filledOutput();
    const std::string path = dir.file("output.data");
    ASSERT_TRUE(saveMemoryData(path, saved, prompt));
    const std::string text = test::readFile(path);
    // 125 lines of 16 space-terminated fields, whatever the cells hold.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 125);
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 125 * 16);

    MemoryGrid loaded(outputMemoryArea);
    // The target first holds an 89-byte reply, so the later equality shows that a load replaces
    // every cell, emptying those the file marks NO.
    loaded.show(block(3000, 89));
    ASSERT_TRUE(loadMemoryData(path, loaded, prompt));
    EXPECT_EQ(loaded.rows(), saved.rows());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(MemoryDataFile, ASaveThroughASymbolicLinkReplacesItsTargetAndLeavesNothingBeside) {
    test::TempDir dir;
    test::ScriptedPrompt prompt;
    test::writeFile(dir.file("real.data"), "old");
    fs::create_symlink("real.data", dir.file("link.data"));
    ASSERT_TRUE(saveMemoryData(dir.file("link.data"), filledOutput(), prompt));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.data")));
    EXPECT_EQ(test::readFile(dir.file("real.data")), memoryDataText(filledOutput()));
    // Only the link and its target remain, so the save leaves no extra file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2);

    // A folder that does not exist makes the save fail with one message.
    EXPECT_FALSE(saveMemoryData(dir.file("missing/out.data"), filledOutput(), prompt));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(prompt.shown[0].starts_with("The memory data could not be saved to")) << prompt.shown[0];
}

TEST(MemoryDataFile, ShortLinesAndFilesLeaveTheRestEmpty) {
    // Fields are read case-insensitively: no is an empty cell and 7f is stored as 7F. Only the
    // three lines given become rows. A line of just CR CR LF is an all-empty row, and a last line
    // ending in a bare LF is accepted.
    const MemoryDataParse parse = parseMemoryData("00 no 7f \r\r\n\r\r\nAA \n", 125);
    ASSERT_EQ(parse.error, "");
    ASSERT_EQ(parse.rows.size(), 3u);
    EXPECT_EQ(parse.rows[0][0], "00");
    EXPECT_EQ(parse.rows[0][1], "");
    EXPECT_EQ(parse.rows[0][2], "7F");
    EXPECT_EQ(parse.rows[0][3], "");
    EXPECT_EQ(parse.rows[1], MemoryRow{});
    EXPECT_EQ(parse.rows[2][0], "AA");
}

struct BadFile {
    const char* name;
    std::string text;
    const char* reason;
};

class MemoryDataRefused : public testing::TestWithParam<BadFile> {};

TEST_P(MemoryDataRefused, ABadFileShowsWhyAndChangesNothing) {
    const BadFile c = GetParam();
    test::TempDir dir;
    test::ScriptedPrompt prompt;
    const std::string path = dir.file("bad.data");
    // The text <missing> means no file is written at all, which produces the read failure.
    if (c.text != "<missing>")
        test::writeFile(path, c.text);
    // The grid starts filled, so comparing it with a fresh filledOutput shows that a refused file
    // changes no cell.
    MemoryGrid grid = filledOutput();
    EXPECT_FALSE(loadMemoryData(path, grid, prompt));
    EXPECT_EQ(grid.rows(), filledOutput().rows());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].find(c.reason), std::string::npos) << prompt.shown[0];
    EXPECT_NE(prompt.shown[0].find("The grid is unchanged."), std::string::npos);
}

// Returns `count` lines of one field each, in the file's line format.
std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "01 \r\r\n";
    return text;
}

// A file of the input grid's 188 lines fails the output grid's 125-line limit. Two spaces make an
// empty field, quoted as "". A line without its final space has its last field run up to the LF,
// so the message quotes 11 with both CRs. Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(
    Files, MemoryDataRefused,
    testing::Values(BadFile{"Missing", "<missing>", "could not be read"},
                    BadFile{"TooManyLines", lines(126), "more than 125 lines"},
                    BadFile{"InputGridFile", lines(188), "more than 125 lines"},
                    BadFile{"TooManyFields", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \r\r\n",
                            "Line 1 holds more than 16 bytes"},
                    BadFile{"NotAByte", "00 \r\r\n7G \r\r\n", "Line 2 holds \"7G\""},
                    BadFile{"ThreeDigits", "123 \r\r\n", "Line 1 holds \"123\""},
                    BadFile{"DoubleSpace", "00  11 \r\r\n", "Line 1 holds \"\""},
                    BadFile{"NoFinalSpace", "00 11\r\r\n", "ends in \"11\r\r\""}),
    [](const testing::TestParamInfo<BadFile>& bad) { return std::string(bad.param.name); });

} // namespace
} // namespace korvan
