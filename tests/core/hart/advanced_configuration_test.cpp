/*
 * Checks the HART Advanced configuration. It covers converting a Basic receive length into a field
 * selection, the dialog that shows selected fields as grid rows and the others in a tree, and the
 * round trip between the selection table and a command's segment records. AdvancedSelectionTable
 * holds the selection for each command, and AdvancedConfiguration edits it, reporting through a
 * ScriptedPrompt that records the messages shown. loadStoredSegments fills the table from a
 * command and clears its receive items. storeSelection writes the table back as segment records
 * and empties it.
 */
#include "hart/AdvancedConfiguration.h"
#include "hart/AdvancedConversion.h"
#include "hart/AdvancedSelectionTable.h"
#include "hart/CommandSegments.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/CommandItems.h"
#include "model/ObjectRegistries.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvan {
namespace {

using Messages = std::vector<std::string>;
using Texts = std::vector<std::string>;

Texts rowBytes(const AdvancedConfiguration& dialog) {
    Texts texts;
    for (std::size_t i = 0; i < dialog.rowCount(); ++i)
        texts.push_back(dialog.row(i).bytes);
    return texts;
}

Texts treeTexts(const AdvancedConfiguration& dialog) {
    Texts texts;
    for (std::size_t i = 0; i < dialog.treeCount(); ++i)
        texts.push_back(dialog.treeText(i));
    return texts;
}

// Builds an expected selection: -1 stands for the command status entry, any other number for that
// field index.
std::vector<FieldRef> fields(std::initializer_list<int> indexes) {
    std::vector<FieldRef> refs;
    for (int i : indexes)
        refs.push_back(i < 0 ? FieldRef::status() : FieldRef::field(i));
    return refs;
}

TEST(ConvertToAdvanced, SelectsWhatTheBasicReceiveLengthCovered) {
    struct Case {
        int command;
        int length;
        bool stored;
        std::vector<FieldRef> selected;
    };
    // Each case gives the command, the Basic receive length in bytes, whether segments are stored,
    // and the expected selection. For command 1, length 7 is 2 status bytes plus 1 for field 0
    // plus 4 for field 1. Length 6 drops field 1, 2 keeps only status, and 1 covers nothing.
    // Length 0 gives the command's proposed fields instead, or nothing when segments are stored.
    const std::vector<Case> cases{
        {1, 7, false, fields({-1, 0, 1})},
        {1, 6, false, fields({-1, 0})},
        {1, 2, false, fields({-1})},
        {1, 1, false, {}},
        {1, 0, false, fields({1})},
        {1, 0, true, {}},
        {3, 0, false, fields({0, 2, 4, 6, 8})},
        {3, 12, false, fields({-1, 0, 1, 2, 3})},
        {3, 11, false, fields({-1, 0, 1, 2})},
        {4, 0, false, {}},
        {4, 20, false, fields({-1})},
    };
    for (const Case& c : cases) {
        AdvancedSelectionTable table;
        test::ScriptedPrompt prompt;
        convertToAdvanced(table, c.command, c.length, c.stored, prompt);
        EXPECT_EQ(table.canonicalSelection(c.command), c.selected) << c.command << " length " << c.length;
        EXPECT_TRUE(prompt.shown.empty());
    }
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    convertToAdvanced(table, 3, 0, false, prompt);
    EXPECT_TRUE(table.entry(3, FieldRef::field(0)).swap) << "step 1 sets swap on the 4-byte fields";
}

// Command 9 has 42 fields and the status entry; its whole response would need 43 segments.
TEST(ConvertToAdvanced, NeverSelectsMoreThanTheTwentySixRecords) {
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    // Length 255 would cover every field. The conversion stops at 26 selections and shows
    // TooManySegmentsMessage once.
    convertToAdvanced(table, 9, 255, false, prompt);
    EXPECT_EQ(table.selectedCount(9), 26);
    EXPECT_EQ(prompt.shown, Messages{std::string(TooManySegmentsMessage)});
    EXPECT_FALSE(table.select(9, FieldRef::field(41), false, 0));
}

TEST(AdvancedConfiguration, OpeningCommandThreeProposesItsFloats) {
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    // The dialog is bound to command 3 of the table. open takes the Basic receive length by
    // reference and whether segments are stored.
    AdvancedConfiguration dialog(table, 3, prompt);
    int length = 0;
    // With length 0 and nothing stored, open proposes five 4-byte rows starting every fifth byte.
    // The tree keeps the status entry and the single bytes between the rows.
    dialog.open(length, false);
    EXPECT_EQ(rowBytes(dialog), (Texts{"0-3", "5-8", "10-13", "15-18", "20-23"}));
    EXPECT_EQ(dialog.row(0).byteSwap, "Register swap");
    EXPECT_TRUE(dialog.row(0).swapEditable);
    EXPECT_EQ(treeTexts(dialog), (Texts{"Command Status", "Byte4", "Byte9", "Byte14", "Byte19"}));
    EXPECT_EQ(dialog.description(), AdvancedConfiguration::Hint);
}

TEST(AdvancedConfiguration, OpeningFromBasicConvertsOnceAndShowsWhatIsStored) {
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    AdvancedConfiguration dialog(table, 1, prompt);
    int length = 7;
    dialog.open(length, false);
    // open converts the Basic length and then sets it to 0, so a later open does not convert
    // again.
    EXPECT_EQ(length, 0);
    ASSERT_EQ(dialog.rowCount(), 3u);
    const SelectionRow status = dialog.row(0);
    EXPECT_EQ(status.bytes, "Command Status");
    EXPECT_EQ(status.memoryAddress, "0");
    EXPECT_EQ(status.byteSwap, "no swap");
    // The status row shows no swap and offers no swap edit.
    EXPECT_FALSE(status.swapEditable);
    EXPECT_EQ(dialog.row(1).byteSwap, "no swap");
    EXPECT_EQ(dialog.row(2).byteSwap, "Register swap");
    EXPECT_TRUE(table.entry(1, FieldRef::field(1)).swap) << "the swap shown is the swap stored";
    // Every entry is now a row, so the tree is empty.
    EXPECT_TRUE(treeTexts(dialog).empty());
}

TEST(AdvancedConfiguration, AddressesSwapsAddingAndRemoving) {
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    AdvancedConfiguration dialog(table, 3, prompt);
    int length = 0;
    dialog.open(length, false);

    // Memory addresses run from 0 to 1599. Out-of-range text shows "Data out of range" and is
    // refused.
    EXPECT_FALSE(dialog.commitAddress(0, "1600"));
    EXPECT_FALSE(dialog.commitAddress(0, "-1"));
    EXPECT_EQ(prompt.shown, (Messages{"Data out of range", "Data out of range"}));
    EXPECT_TRUE(dialog.commitAddress(0, "1599"));
    // The starting address is the memory address halved and rounded down: 1599 gives 799.
    EXPECT_EQ(dialog.row(0).startingAddress, "799");
    // Text without digits is accepted and stored as address 0.
    EXPECT_TRUE(dialog.commitAddress(1, "abc"));
    EXPECT_EQ(dialog.row(1).memoryAddress, "0");
    dialog.commitSwap(1, "no swap");
    EXPECT_EQ(dialog.row(1).byteSwap, "no swap");
    // A swap edit with no value leaves the row's swap as it was.
    dialog.commitSwap(1, std::nullopt);
    EXPECT_EQ(dialog.row(1).byteSwap, "no swap");

    // Adding the status entry rebuilds the grid in canonical order, every row at address 0.
    dialog.showTreeDescription(0);
    EXPECT_EQ(dialog.description(), "Communication Status And Response Code ");
    // The rebuild drops the edits made above: the 5-8 row shows Register swap again, and field 0's
    // stored address is back to 0.
    ASSERT_TRUE(dialog.addTreeItem(0));
    EXPECT_EQ(rowBytes(dialog), (Texts{"Command Status", "0-3", "5-8", "10-13", "15-18", "20-23"}));
    for (std::size_t i = 0; i < dialog.rowCount(); ++i)
        EXPECT_EQ(dialog.row(i).memoryAddress, "0");
    EXPECT_EQ(dialog.row(2).byteSwap, "Register swap");
    EXPECT_EQ(table.entry(3, FieldRef::field(0)).memoryAddress, 0);
    EXPECT_EQ(table.selectedCount(3), 6);

    // Removing the first row keeps the others and sends the entry to the end of the tree.
    dialog.removeRow(0);
    EXPECT_EQ(rowBytes(dialog), (Texts{"0-3", "5-8", "10-13", "15-18", "20-23"}));
    // The removed status entry goes to the end of the tree, after the single-byte items, not to
    // its byte position.
    EXPECT_EQ(treeTexts(dialog), (Texts{"Byte4", "Byte9", "Byte14", "Byte19", "Command Status"}));
    EXPECT_EQ(table.selectedCount(3), 5);
    // After the removal, row 1 is the 5-8 row.
    dialog.showRowDescription(1);
    EXPECT_EQ(dialog.description(), "Primary Variable");
}

TEST(AdvancedConfiguration, RefusesATwentySeventhEntry) {
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    AdvancedConfiguration dialog(table, 9, prompt);
    int length = 0;
    dialog.open(length, false);
    // Adding tree item 0 again and again moves one item at a time into the grid until there are 26
    // rows.
    while (dialog.rowCount() < 26)
        ASSERT_TRUE(dialog.addTreeItem(0));
    const std::size_t treeBefore = dialog.treeCount();
    // The 27th add is refused with TooManySegmentsMessage, and neither the grid nor the tree
    // changes.
    EXPECT_FALSE(dialog.addTreeItem(0));
    EXPECT_EQ(dialog.rowCount(), 26u);
    EXPECT_EQ(dialog.treeCount(), treeBefore);
    EXPECT_EQ(prompt.shown, Messages{std::string(TooManySegmentsMessage)});
}

// Command 9's last slot status starts at byte 64 and its time stamp at 65: a segment record's
// offset holds 0-63, so neither can be a segment.
TEST(AdvancedConfiguration, FieldsBeyondByte63AreNotSelectable) {
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    AdvancedConfiguration dialog(table, 9, prompt);
    int length = 0;
    dialog.open(length, false);
    // Proposed: the eight slot values, not the 4-byte time stamp.
    EXPECT_EQ(dialog.rowCount(), 8u);
    EXPECT_FALSE(table.entry(9, FieldRef::field(41)).selected);
    std::vector<std::string> refused;
    for (std::size_t i = 0; i < dialog.treeCount(); ++i) {
        // A tree item is selectable exactly when it has no refusal text.
        EXPECT_EQ(dialog.isSelectable(i), dialog.treeRefusal(i).empty());
        if (!dialog.isSelectable(i))
            refused.push_back(dialog.treeText(i));
    }
    EXPECT_EQ(refused, (Texts{"Byte64", "Byte65-68"}));
    EXPECT_EQ(dialog.treeRefusal(dialog.treeCount() - 1), BeyondSegmentOffsetReason);
    EXPECT_TRUE(dialog.isSelectable(0)) << "Command Status starts at 63";

    const std::size_t rows = dialog.rowCount();
    // Adding a refused item fails without a message and adds no row, unlike hitting the 26-row
    // limit.
    EXPECT_FALSE(dialog.addTreeItem(dialog.treeCount() - 1));
    EXPECT_EQ(dialog.rowCount(), rows);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(AdvancedConfiguration, AStoredFieldBeyondByte63SaysWhyTheDownloadRefusesIt) {
    AdvancedSelectionTable table;
    // Called directly with true, select accepts field 41, so a stored selection can hold a field
    // the tree refuses.
    ASSERT_TRUE(table.select(9, FieldRef::field(41), true, 0));
    test::ScriptedPrompt prompt;
    AdvancedConfiguration dialog(table, 9, prompt);
    int length = 0;
    dialog.open(length, true);
    ASSERT_EQ(dialog.rowCount(), 1u);
    // The row is still shown, carrying the refusal text.
    EXPECT_EQ(dialog.row(0).bytes, "65-68");
    EXPECT_EQ(dialog.row(0).refusal, BeyondSegmentOffsetReason);
}

TEST(AdvancedSegments, LoadAndStoreRoundTripThroughTheRecords) {
    ObjectRegistries registries;
    // A Basic receive length of 7 and a memory start of 40 are set on HART command 1, so loading
    // has Basic values to convert.
    COrlaCommand* command = COrlaCommand::createHart(registries, 1);
    command->setItemInt(command_item::ReceiveLengthBytes, 7);
    command->setItemInt(command_item::ReceiveMemoryStart, 40);
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;

    // With no stored segments, the opening carries the Basic length 7, and both Basic items on the
    // command are cleared to 0.
    AdvancedOpening opening = loadStoredSegments(table, *command, prompt);
    EXPECT_EQ(opening.receiveLength, 7);
    EXPECT_FALSE(opening.holdsStoredSegments);
    EXPECT_EQ(command->itemAt(command_item::ReceiveLengthBytes)->value(), "0");
    EXPECT_EQ(command->itemAt(command_item::ReceiveMemoryStart)->value(), "0");
    {
        // Commits go straight into the table, so the dialog can be dropped before storeSelection
        // reads it.
        AdvancedConfiguration dialog(table, 1, prompt);
        dialog.open(opening.receiveLength, opening.holdsStoredSegments);
        ASSERT_TRUE(dialog.commitAddress(0, "10"));
        ASSERT_TRUE(dialog.commitAddress(2, "12"));
    }
    ASSERT_TRUE(storeSelection(table, *command, prompt));
    EXPECT_EQ(command->segmentCount(), 3);
    struct Stored {
        const char* offset;
        const char* length;
        const char* address;
        bool swap;
    };
    // The records follow canonical order: status at offset 63 for 2 bytes, field 0 at offset 0 for
    // 1 byte, then field 1 at offset 1 for 4 bytes with swap set. Only rows 0 and 2 got addresses.
    const std::vector<Stored> expected{
        {"63", "2", "10", false}, {"0", "1", "0", false}, {"1", "4", "12", true}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const COrlaItem* record = command->segmentRecord(i);
        EXPECT_TRUE(record->segmentEnabled());
        EXPECT_EQ(record->segmentOffset(), expected[i].offset);
        EXPECT_EQ(record->segmentLength(), expected[i].length);
        EXPECT_EQ(record->segmentAddress(), expected[i].address);
        EXPECT_EQ(record->segmentSwap(), expected[i].swap);
    }
    EXPECT_EQ(table.selectedCount(1), 0) << "the table is cleared after storing";

    // Opening again shows the stored segments with their addresses.
    opening = loadStoredSegments(table, *command, prompt);
    // Loading again moves the records into the table and leaves the command with no segments until
    // they are stored again.
    EXPECT_TRUE(opening.holdsStoredSegments);
    EXPECT_EQ(command->segmentCount(), 0);
    AdvancedConfiguration dialog(table, 1, prompt);
    dialog.open(opening.receiveLength, opening.holdsStoredSegments);
    EXPECT_EQ(rowBytes(dialog), (Texts{"Command Status", "0", "1-4"}));
    EXPECT_EQ(dialog.row(0).memoryAddress, "10");
    // Memory address 12 shows as starting address 6.
    EXPECT_EQ(dialog.row(2).startingAddress, "6");
    EXPECT_TRUE(storeSelection(table, *command, prompt));
    EXPECT_EQ(command->segmentCount(), 3);
    EXPECT_TRUE(prompt.shown.empty());

    // The response rows read the stored segments only in Advanced configuration.
    EXPECT_TRUE(configuredSegments(*command).empty());
    // Once ConfigurationMode is set to choice 1, configuredSegments returns the three records with
    // their start byte, length and swap.
    ASSERT_TRUE(command->setItemChoice(command_item::ConfigurationMode, 1));
    const auto segments = configuredSegments(*command);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].startByte, 63);
    EXPECT_EQ(segments[2].length, 4);
    EXPECT_TRUE(segments[2].swap);
}

TEST(AdvancedSegments, ADisabledOrUnknownStoredSegmentIsNotSelected) {
    ObjectRegistries registries;
    COrlaCommand* command = COrlaCommand::createHart(registries, 3);
    // Fills one segment record with the given offset and enabled flag, a length of 4 and address
    // 8.
    const auto setRecord = [&](std::size_t i, const char* offset, bool enabled) {
        COrlaItem* record = command->segmentRecord(i);
        record->setSegmentEnabled(enabled);
        record->setSegmentOffset(offset);
        record->setSegmentLength("4");
        record->setSegmentAddress("8");
    };
    setRecord(0, "0", true);
    setRecord(1, "5", false);
    setRecord(2, "30", true);
    command->segmentRecord(0)->setSegmentEnableCount("3");
    AdvancedSelectionTable table;
    test::ScriptedPrompt prompt;
    // The AdvancedOpening result is not needed; only the table and the shown messages are checked.
    static_cast<void>(loadStoredSegments(table, *command, prompt));
    // Only the enabled record at offset 0 becomes a selection, with its address 8. The disabled
    // record at offset 5 is dropped without a message.
    EXPECT_EQ(table.canonicalSelection(3), fields({0}));
    EXPECT_EQ(table.entry(3, FieldRef::field(0)).memoryAddress, 8);
    EXPECT_EQ(prompt.shown, Messages{std::string(UnplacedSegmentsMessage)})
        << "the segment at byte 30 fits no field";
}

} // namespace
} // namespace korvan
