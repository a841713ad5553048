/*
 * Checks the spreadsheet export of a sample Vela3hTcp project. It covers the save-dialog path, the
 * nine sheets and chosen cells read back from the written workbook, the in-memory sheet content,
 * the segment byte-range labels, and how failed or cancelled exports leave files untouched. The
 * fixture gives each test a fresh temporary folder, state, product and scripted prompt.
 */
#include "WorkbookReader.h"
#include "app/AppState.h"
#include "app/StartSequence.h"
#include "export/SpreadsheetExport.h"
#include "export/WorkbookContent.h"
#include "model/CProductTarn.h"
#include "os/FileSystem.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvan {
namespace {

using Strings = std::vector<std::string>;
// The one message an export that cannot write shows; tests compare the prompt's shown list with it
// exactly.
const std::string refused = "Document export failed, reason: the file has been opened";

class SpreadsheetExportTest : public ::testing::Test {
protected:
    // The product is started as the chosen model before the sample data is filled into it.
    SpreadsheetExportTest() {
        startProduct(state, product, GatewayModel::Vela3hTcp);
        test::fillSampleProject(product);
    }

    test::TempDir folder;
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
};

TEST_F(SpreadsheetExportTest, ThreeChannelWorkbookReadsBackWithTheSheetsAndCells) {
    const std::string path = folder.file("project.xlsx");
    // chooseNext queues the path the scripted prompt returns from the next save dialog. With
    // nothing queued the dialog counts as cancelled, as the cancel test shows.
    prompt.chooseNext(path);
    ASSERT_EQ(exportSpreadsheet(product, prompt), path);
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_EQ(prompt.fileRequests[0].defaultExtension, "xlsx");
    // A successful export shows no message.
    EXPECT_TRUE(prompt.shown.empty());

    const auto book = test::readWorkbook(path);
    ASSERT_TRUE(book.has_value());
    EXPECT_EQ(book->sheetNames,
              (Strings{"Fieldbus", "Channel Configuration", "Channel 1", "Channel 2", "Channel 3",
                       "Channel1 advanced configuration", "Channel2 advanced configuration",
                       "Channel3 advanced configuration", "Register Map"}));
    // allText must hold, and every cell below is compared as text, numbers included.
    EXPECT_TRUE(book->allText);

    // Rows and columns are one-based: the Fieldbus header "Mode" sits at row 1, column 1.
    const struct {
        const char* sheet;
        int row;
        int column;
        const char* text;
    } cells[] = {
        {"Fieldbus", 1, 1, "Mode"},
        {"Fieldbus", 2, 1, "Modbus TCP"},
        {"Fieldbus", 2, 2, "DHCP"},
        {"Fieldbus", 2, 3, "10.1.2.3"},
        {"Channel Configuration", 1, 2, "Master Type"},
        {"Channel Configuration", 2, 1, "1"},
        {"Channel Configuration", 3, 1, "2"},
        {"Channel Configuration", 4, 1, "3"},
        {"Channel Configuration", 2, 6, "1000"},
        {"Channel Configuration", 4, 3, "Multi-drop"},
        {"Channel 1", 2, 1, "0"},
        {"Channel 1", 2, 2, "3"},
        {"Channel 1", 2, 3, "Basic"},
        {"Channel 1", 2, 11, "24"},
        {"Channel 1", 3, 2, "9"},
        {"Channel 1", 3, 3, "Advanced"},
        {"Channel 1", 3, 9, ""}, // the receive items of an Advanced command stay empty
        {"Channel 1", 3, 11, ""},
        {"Channel 1", 3, 13, "1"},
        {"Channel 1", 4, 4, "Change of State"},
        {"Channel 1", 4, 7, "9"},
        {"Channel 2", 2, 1, ""},
        {"Channel 3", 2, 1, "1"},
        {"Channel 3", 3, 1, "2"},
        {"Channel 3", 3, 9, "230"},
        {"Channel1 advanced configuration", 1, 1, "Command Index"},
        {"Channel1 advanced configuration", 1, 2, "1"},
        {"Channel1 advanced configuration", 1, 3, "Command ID"},
        {"Channel1 advanced configuration", 1, 4, "9"},
        {"Channel1 advanced configuration", 2, 1, "Bytes"},
        {"Channel1 advanced configuration", 2, 4, "Byte swap"},
        {"Channel1 advanced configuration", 3, 1, "0--3"},
        {"Channel1 advanced configuration", 3, 2, "100"},
        {"Channel1 advanced configuration", 3, 3, "50"},
        {"Channel1 advanced configuration", 3, 4, "no swap"},
        {"Channel1 advanced configuration", 4, 1, "1"},
        {"Channel1 advanced configuration", 4, 4, "Register swap"},
        {"Channel1 advanced configuration", 5, 2, "108"},
        {"Channel2 advanced configuration", 1, 1, ""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(book->at(c.sheet, c.row, c.column), c.text)
            << c.sheet << " (" << c.row << ", " << c.column << ")";
}

TEST_F(SpreadsheetExportTest, SegmentBlocksOfLaterCommandsLeaveOneEmptyRow) {
    // buildWorkbookContent gives the eight configuration sheets without the Register Map, which
    // buildRegisterMapSheet builds on its own.
    const std::vector<SheetContent> sheets = buildWorkbookContent(product);
    ASSERT_EQ(sheets.size(), 8u);
    // One Advanced command of three segments: rows 1-5, nothing after.
    EXPECT_FALSE(sheets[5].cells.contains({6, 1}));
    const struct {
        int offset;
        int length;
        const char* text;
    } ranges[] = {{9, 3, "9--11"}, {9, 1, "9"}, {0, 0, "0"}, {63, 2, "Command Status"}};
    // A multi-byte segment reads "first--last", so offset 9 with length 3 gives "9--11". Length 1
    // or 0 gives the offset alone, and offset 63 gives the status text.
    for (const auto& r : ranges)
        EXPECT_EQ(segmentByteRange(r.offset, r.length), r.text);
}

TEST_F(SpreadsheetExportTest, RefusesATargetThatCannotBeWrittenAndWritesNothing) {
    const std::string readOnly = folder.file("locked.xlsx");
    test::writeFile(readOnly, "keep me");
    // Mode 0444 makes the file read-only, so the export cannot open it for writing.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string missingFolder = folder.file("absent/project.xlsx");
    // A missing folder and a read-only file must both be refused with the same one message, and
    // neither may be created or changed.
    for (const std::string& target : {missingFolder, readOnly}) {
        test::ScriptedPrompt run;
        EXPECT_FALSE(exportSpreadsheetTo(product, target, run)) << target;
        EXPECT_EQ(run.shown, Strings{refused});
    }
    EXPECT_FALSE(os::fileExists(missingFolder));
    EXPECT_EQ(test::readFile(readOnly), "keep me");
}

TEST_F(SpreadsheetExportTest, CancelledSaveDialogWritesNothingAndAnExistingWorkbookIsReplaced) {
    // No path was queued, so the dialog is cancelled: the export returns nullopt and shows
    // nothing.
    EXPECT_EQ(exportSpreadsheet(product, prompt), std::nullopt);
    EXPECT_TRUE(prompt.shown.empty());
    const std::string path = folder.file("again.xlsx");
    // A file that is not a workbook is replaced rather than refused, and the read-back finds all
    // nine sheets.
    test::writeFile(path, "old contents");
    ASSERT_TRUE(exportSpreadsheetTo(product, path, prompt));
    const auto book = test::readWorkbook(path);
    ASSERT_TRUE(book.has_value());
    EXPECT_EQ(book->sheetNames.size(), 9u);
}

// The ninth sheet is the register map's tag list, each value with its worst-case age.
TEST_F(SpreadsheetExportTest, RegisterMapSheetFollowsTheEight) {
    // Row 1 is the only header row; cell keys are (row, column) pairs.
    const SheetContent sheet = buildRegisterMapSheet(product);
    EXPECT_EQ(sheet.name, "Register Map");
    EXPECT_EQ(sheet.headerRows, std::vector<int>{1});
    const struct {
        int row;
        int column;
        const char* text;
    } cells[] = {
        {1, 1, "Channel"},    {1, 3, "Command"},  {1, 11, "Type"},
        {1, 14, "PLC Address"}, {1, 15, "Worst age"}, {2, 1, "Channel1"}, {2, 3, "3"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(sheet.cells.at({c.row, c.column}), c.text) << c.row << ", " << c.column;

    const std::string path = folder.file("map.xlsx");
    ASSERT_TRUE(exportSpreadsheetTo(product, path, prompt));
    const auto book = test::readWorkbook(path);
    ASSERT_TRUE(book.has_value());
    ASSERT_EQ(book->sheetNames.back(), "Register Map");
    // Every cell of the in-memory sheet must appear unchanged in the written Register Map sheet.
    for (const auto& [at, text] : sheet.cells)
        EXPECT_EQ(book->at("Register Map", at.first, at.second), text) << at.first << ", " << at.second;
}

} // namespace
} // namespace korvan
