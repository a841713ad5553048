/*
 * Tests plcLayout, which turns commands into Advanced segments placed so that each float sits on
 * whole registers in the chosen word order. It also tests the checks around that layout:
 * buildRegisterMap and its warnings, receiveLengthWarnings, catalogue lengths and plcAddress text.
 * segmentsOf writes each segment as reply offset + byte count @ receive address, with " swap" when
 * words are swapped. The tests check the report's converted, lengthsFilled and leftOut fields and,
 * in most cases, that the register map has no warnings afterwards.
 */
#include "base/Decimal.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/PlcLayout.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapTable.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/ScriptedPrompt.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;

class PlcLayoutTest : public ::testing::Test {
protected:
    PlcLayoutTest() {
        product.build(GatewayModel::Vela3hTcp);
        // Channel 0 is put in MultiDropMode before its node is added, so all commands here live on
        // a multi-drop node.
        product.channel(0)->setMode(MultiDropMode);
        node = product.channel(0)->addNode();
    }

    COrlaCommand* addBasic(unsigned number, int receiveLength) {
        COrlaCommand* command = node->addHartCommand(product.registries(), number);
        command->setItemInt(ReceiveLengthBytes, receiveLength);
        product.channel(0)->renumberChannelCommands();
        return command;
    }

    static std::vector<std::string> segmentsOf(const COrlaCommand& command) {
        std::vector<std::string> texts;
        for (int i = 0; i < command.segmentCount(); ++i) {
            const COrlaItem* record = command.segmentRecord(static_cast<std::size_t>(i));
            // Builds "offset+length@address", adding " swap" for word-swapped segments, so one
            // string pins all four properties of a segment.
            texts.push_back(record->segmentOffset() + "+" + record->segmentLength() + "@" +
                            record->segmentAddress() + (record->segmentSwap() ? " swap" : ""));
        }
        return texts;
    }

    CProductTarn product;
    COrlaNode* node = nullptr;
    test::ScriptedPrompt prompt;
};

// Command 3 in Basic puts the primary variable across registers 2-4 ("-A BC D-"): laid out
// for the PLC, its five floats come first on whole registers in ABCD order, then the status
// and the four unit codes, and the map has nothing left to warn about.
TEST_F(PlcLayoutTest, BasicCommandThreeBecomesFloatsOnWholeRegistersThenStatusAndUnits) {
    COrlaCommand* command = addBasic(3, 24);
    // Checks that the map warns before the layout runs, so the empty warnings afterwards come from
    // the layout itself.
    ASSERT_FALSE(buildRegisterMap(product).warnings.empty());

    const PlcLayoutReport report = plcLayout(product, {}, FloatWordOrder::Abcd, prompt);
    EXPECT_EQ(report.converted, 1);
    EXPECT_TRUE(report.leftOut.empty());
    EXPECT_TRUE(command->isAdvanced());
    // The five 4-byte floats, from reply offsets 0, 5, 10, 15 and 20, take addresses 0 to 16 in
    // steps of 4, so each begins on a register. The 2-byte segment follows at 20, then four 1-byte
    // values fill 22-25.
    EXPECT_EQ(segmentsOf(*command),
              (std::vector<std::string>{"0+4@0", "5+4@4", "10+4@8", "15+4@12", "20+4@16", "63+2@20", "4+1@22",
                                        "9+1@23", "14+1@24", "19+1@25"}));
    // Converting a command raises the product's file format generation to 2.
    EXPECT_EQ(product.fileFormat().generation, 2);

    const RegisterMap map = buildRegisterMap(product);
    EXPECT_TRUE(map.warnings.empty()) << map.warnings.front();
    int floats = 0;
    for (const RegisterMapValue& value : map.values) {
        if (value.dataType != "IEEE 754 float")
            continue;
        ++floats;
        EXPECT_EQ(value.byteOrder, "ABCD") << value.field;
        EXPECT_EQ(value.registerCount, 2) << value.field;
        // An even byte address is a register boundary, so no float straddles one.
        EXPECT_EQ(value.address % 2, 0) << value.field;
    }
    EXPECT_EQ(floats, 5);
}

TEST_F(PlcLayoutTest, WordSwappedFloatsWhenAskedForAndAdvancedCommandsFollowTheChoice) {
    COrlaCommand* basic = addBasic(1, 5);
    COrlaCommand* advanced = node->addHartCommand(product.registries(), 2);
    advanced->itemAt(ConfigurationMode)->setValue("Advanced");
    COrlaItem* first = advanced->segmentRecord(0);
    first->setSegmentEnabled(true);
    first->setSegmentOffset("0");
    first->setSegmentLength("4");
    first->setSegmentEnableCount("1");
    product.channel(0)->renumberChannelCommands();

    static_cast<void>(plcLayout(product, {}, FloatWordOrder::Cdab, prompt));
    // Command 1's 5-byte reply gives one float from offset 1 at address 0, the 2-byte segment at 4
    // and reply byte 0 at 6. The Advanced command then starts at 8, the next even address after 7.
    EXPECT_EQ(segmentsOf(*basic), (std::vector<std::string>{"1+4@0 swap", "63+2@4", "0+1@6"}));
    EXPECT_EQ(segmentsOf(*advanced), (std::vector<std::string>{"0+4@8 swap"}));
    const RegisterMap map = buildRegisterMap(product);
    EXPECT_TRUE(map.warnings.empty()) << map.warnings.front();
    for (const RegisterMapValue& value : map.values) {
        if (value.dataType == "IEEE 754 float") {
            EXPECT_EQ(value.byteOrder, "CDAB");
        }
    }

    // Back to ABCD: the Advanced command's swap goes too.
    static_cast<void>(plcLayout(product, {advanced}, FloatWordOrder::Abcd, prompt));
    EXPECT_EQ(segmentsOf(*advanced), (std::vector<std::string>{"0+4@8"}));
    // Only the listed Advanced command was relaid, so the Basic one keeps its CDAB swap.
    EXPECT_EQ(segmentsOf(*basic), (std::vector<std::string>{"1+4@0 swap", "63+2@4", "0+1@6"}));
}

// Command 9's reply reaches byte 68 and holds 42 values: the two beyond byte 63 and those past
// the 26th segment are left out, and the report names each.
TEST_F(PlcLayoutTest, ValuesNoSegmentCanCarryAreLeftOutAndNamed) {
    COrlaCommand* command = addBasic(9, 0);
    const PlcLayoutReport report = plcLayout(product, {command}, FloatWordOrder::Abcd, prompt);
    EXPECT_EQ(report.converted, 1);
    // The segment count stops at 26, and no segment starts beyond reply byte 63.
    EXPECT_EQ(command->segmentCount(), 26);
    for (int i = 0; i < command->segmentCount(); ++i)
        EXPECT_LE(decimalValue(command->segmentRecord(static_cast<std::size_t>(i))->segmentOffset()), 63);
    ASSERT_FALSE(report.leftOut.empty());
    EXPECT_NE(report.leftOut.front().find(
                  "Channel1 Node(1) Command ID9: Slot 7: Device Variable Status (reply byte 64)"),
              std::string::npos)
        << report.leftOut.front();
    // The summary text mentions the left-out values whenever there are any.
    EXPECT_NE(plcLayoutSummary(report).find("left out"), std::string::npos);
    EXPECT_TRUE(buildRegisterMap(product).warnings.empty());
}

// A Basic command whose values already sit on register boundaries stays Basic; one that
// received nothing gets the catalogue's length.
TEST_F(PlcLayoutTest, AlignedBasicCommandsStayBasicAndEmptyOnesGetTheirLength) {
    COrlaCommand* current = addBasic(2, 0);
    const PlcLayoutReport report = plcLayout(product, {}, FloatWordOrder::Abcd, prompt);
    EXPECT_EQ(report.converted, 0);
    // Command 2's values already sit on registers, so nothing is converted; its empty receive
    // length is filled from the catalogue with 8 bytes.
    EXPECT_EQ(report.lengthsFilled, 1);
    EXPECT_FALSE(current->isAdvanced());
    EXPECT_EQ(current->itemIntValue(ReceiveLengthBytes), 8);
    EXPECT_TRUE(buildRegisterMap(product).warnings.empty());
}

TEST(ReceiveLengthWarnings, NameEveryPolledBasicCommandThatHandsThePlcNothingOrNotItsReply) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    COrlaNode* node = product.channel(0)->addNode();
    const auto add = [&](unsigned number, int length, const char* output) {
        COrlaCommand* command = node->addHartCommand(product.registries(), number);
        command->setItemInt(ReceiveLengthBytes, length);
        command->itemAt(OutputMode)->setValue(output);
    };
    add(48, 0, "Polling");
    add(3, 20, "Change of State");
    add(1, 7, "Polling");
    add(2, 0, "Disable");
    add(200, 0, "Polling");
    // Command 2 with Disable is not named, and neither is 13, whose 21 bytes match its reply.
    // Command 3 in Change of State is still named, and 200 is named only for receiving 0.
    add(13, 21, "Polling");
    EXPECT_EQ(
        receiveLengthWarnings(product),
        (std::vector<std::string>{
            "Channel1 Node(0) Command ID48 receives 0 bytes: the PLC gets none of its data",
            "Channel1 Node(0) Command ID3 receives 20 bytes of the 24 bytes its reply carries: the PLC "
            "gets only part of its data",
            "Channel1 Node(0) Command ID1 receives 7 bytes, more than the 5 bytes its reply carries: the "
            "bytes after them hold nothing",
            "Channel1 Node(0) Command ID200 receives 0 bytes: the PLC gets none of its data",
        }));
    // The register map carries them among its warnings.
    const RegisterMap map = buildRegisterMap(product);
    EXPECT_NE(std::find(map.warnings.begin(), map.warnings.end(),
                        "Channel1 Node(0) Command ID48 receives 0 bytes: the PLC gets none of its data"),
              map.warnings.end());
}

TEST(CatalogueLengths, ApplyingThemFillsABasicCommandAndLeavesAnAdvancedOnesReceiveLength) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    COrlaNode* node = product.channel(0)->addNode();
    COrlaCommand* tag = node->addHartCommand(product.registries(), 18);
    EXPECT_TRUE(applyCatalogueLengths(*tag));
    // 21 bytes make 11 words, rounded up.
    EXPECT_EQ(tag->itemIntValue(ReceiveLengthBytes), 21);
    EXPECT_EQ(tag->itemIntValue(ReceiveLengthWords), 11);
    EXPECT_EQ(tag->itemIntValue(SendLengthBytes), 21);
    // A second call changes nothing and so returns false.
    EXPECT_FALSE(applyCatalogueLengths(*tag));
    COrlaCommand* advanced = node->addHartCommand(product.registries(), 3);
    advanced->itemAt(ConfigurationMode)->setValue("Advanced");
    // An Advanced command is left alone, and its receive length stays 0.
    EXPECT_FALSE(applyCatalogueLengths(*advanced));
    EXPECT_EQ(advanced->itemIntValue(ReceiveLengthBytes), 0);
    EXPECT_EQ(catalogueLengths(39).receive, 250);
    // The catalogue gives no receive length for command 4.
    EXPECT_FALSE(catalogueLengths(4).receive);
}

TEST(PlcAddress, HoldingRegistersFromFortyThousandOneAndTheInputFormForReading) {
    RegisterMapValue value;
    value.length = 4;
    const struct {
        RegisterMapValue::Memory memory;
        int firstRegister;
        const char* text;
    } cases[] = {
        {RegisterMapValue::Memory::Receive, 0, "40001 (30001)"},
        {RegisterMapValue::Memory::Receive, 10, "40011 (30011)"},
        {RegisterMapValue::Memory::Receive, 1499, "41500 (31500)"},
        {RegisterMapValue::Memory::Send, 1500, "41501"},
        {RegisterMapValue::Memory::Receive, 9999, "410000 (310000)"},
        {RegisterMapValue::Memory::Receive, -1, "-"},
        {RegisterMapValue::Memory::Receive, 70000, "-"},
    };
    // The holding address is 40001 plus the first register. Receive values add the input form,
    // 30001 plus it, in parentheses, while send values show only the holding form. Register 9999
    // still prints, as six digits, while -1 and 70000 give "-".
    for (const auto& c : cases) {
        value.memory = c.memory;
        value.firstRegister = c.firstRegister;
        EXPECT_EQ(plcAddress(value), c.text) << c.firstRegister;
    }
}

} // namespace
} // namespace korvan
