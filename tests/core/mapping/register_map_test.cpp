/*
 * Tests buildRegisterMap, which lays each command's request and reply bytes onto the gateway's
 * send memory (3000-4999) and receive memory (0-2999). It pairs memory bytes into registers, where
 * register = address / 2 and the even address is the high byte, and names each value's byte order.
 * It also gathers warnings, capped per kind, with leftOut listing the warnings that dropped
 * something. The fixture adds commands to one node in Basic mode, or in Advanced mode through
 * makeAdvanced. The agreement tests check the map against collectMappings and the conflict
 * pre-check, on the maximal sample project and on seeded random projects, before and after Auto
 * Mapping.
 */
#include "base/Decimal.h"
#include "mapping/AutoMapping.h"
#include "mapping/ConflictCheck.h"
#include "mapping/MappingCollector.h"
#include "mapping/RegisterMap.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace korvan {
namespace {

using namespace command_item;

// Warnings carry a "Channel Node Command" prefix, so checks look for a substring rather than equal
// text.
bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Letters follow the order vector, with a space at each register boundary. An odd start pads the
// first register with "-": address 1 with 4 bytes spans registers 0-2 and gives "-A BC D-". A lone
// byte is "high byte" at an even address and "low byte" at an odd one. Six bytes are named only as
// "in order".
TEST(ByteOrderName, NamesTheBytesAsTheyLandInTheRegisters) {
    const struct {
        int address;
        std::vector<int> order;
        const char* name;
    } cases[] = {
        {0, {0, 1, 2, 3}, "ABCD"},
        {10, {2, 3, 0, 1}, "CDAB"},
        {1, {0, 1, 2, 3}, "-A BC D-"},
        {3, {2, 3, 0, 1}, "-C DA B-"},
        {0, {0, 1}, "AB"},
        {1, {0, 1}, "-A B-"},
        {0, {0, 1, 2}, "AB C-"},
        {1, {0, 1, 2}, "-A BC"},
        {4, {0}, "high byte"},
        {5, {0}, "low byte"},
        {0, {0, 1, 2, 3, 4, 5}, "in order"},
        {7, {0, 1, 2, 3, 4, 5}, "in order, from a low byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(byteOrderName(c.address, c.order), c.name) << c.address << " " << c.order.size();
}

class RegisterMapTest : public ::testing::Test {
protected:
    RegisterMapTest() {
        product.build(GatewayModel::Vela3hTcp);
        node = product.channel(0)->addNode();
    }

    // Writes the four Basic items directly. A length of 0 on either side leaves that side without
    // values.
    COrlaCommand* addCommand(int number, int sendStart, int sendLength, int receiveStart, int receiveLength) {
        COrlaCommand* command = node->addHartCommand(product.registries(), static_cast<unsigned>(number));
        command->setItemInt(SendMemoryStart, sendStart);
        command->setItemInt(SendLengthBytes, sendLength);
        command->setItemInt(ReceiveMemoryStart, receiveStart);
        command->setItemInt(ReceiveLengthBytes, receiveLength);
        return command;
    }

    struct Segment {
        int offset;
        int length;
        int address;
        bool swap;
    };

    // Segment records are filled in the given order from record 0. The enable count is then
    // written on record 0 and set to the number of segments given.
    static void makeAdvanced(COrlaCommand& command, std::initializer_list<Segment> segments) {
        command.itemAt(ConfigurationMode)->setValue("Advanced");
        std::size_t i = 0;
        for (const Segment& segment : segments) {
            COrlaItem* record = command.segmentRecord(i++);
            record->setSegmentEnabled(true);
            record->setSegmentOffset(decimalText(segment.offset));
            record->setSegmentLength(decimalText(segment.length));
            record->setSegmentAddress(decimalText(segment.address));
            record->setSegmentSwap(segment.swap);
        }
        command.segmentRecord(0)->setSegmentEnableCount(
            decimalText(static_cast<std::int64_t>(segments.size())));
    }

    // Returns the first value with the given field name; the check before it records a failure
    // when there is none.
    static const RegisterMapValue& valueFor(const RegisterMap& map, const std::string& field) {
        const auto found = std::find_if(map.values.begin(), map.values.end(),
                                        [&](const RegisterMapValue& v) { return v.field == field; });
        EXPECT_NE(found, map.values.end()) << field;
        return *found;
    }

    CProductTarn product;
    COrlaNode* node = nullptr;
};

// Basic keeps the reply's data bytes as received, from data byte 0.
TEST_F(RegisterMapTest, BasicCommandListsEachFieldThatFits) {
    // Reply at memory 10 with 5 bytes: the unit code at 10 (register 5, high byte) and the float
    // at 11-14. The float spans registers 5-7 with order "-A BC D-" and draws an odd-address
    // warning.
    addCommand(1, 3000, 0, 10, 5);
    const RegisterMap map = buildRegisterMap(product);
    ASSERT_EQ(map.values.size(), 2u);
    const struct {
        const char* field;
        int address, length, firstRegister, registerCount;
        const char *type, *order;
    } rows[] = {
        {"Primary Variable Units", 10, 1, 5, 1, "unit code", "high byte"},
        {"Primary Variable", 11, 4, 5, 3, "IEEE 754 float", "-A BC D-"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const RegisterMapValue& v = map.values[i];
        SCOPED_TRACE(rows[i].field);
        EXPECT_EQ(v.field, rows[i].field);
        EXPECT_EQ(v.channel, "Channel1");
        EXPECT_EQ(v.commandNumber, 1);
        EXPECT_EQ(v.address, rows[i].address);
        EXPECT_EQ(v.length, rows[i].length);
        EXPECT_EQ(v.firstRegister, rows[i].firstRegister);
        EXPECT_EQ(v.registerCount, rows[i].registerCount);
        EXPECT_EQ(v.dataType, rows[i].type);
        EXPECT_EQ(v.byteOrder, rows[i].order);
    }
    EXPECT_EQ(map.values[1].unit, "unit code at memory 10 (register 5 high byte)");
    EXPECT_TRUE(anyContains(map.warnings, "starts at the odd memory address 11"));
    ASSERT_EQ(map.registers.size(), 3u);
    EXPECT_EQ(map.registers[0].number, 5);
    // bytes[0] is a register's high byte (even memory) and bytes[1] its low byte. Each holds the
    // uses that byteUseText names.
    EXPECT_EQ(byteUseText(map, map.registers[0].bytes[0].front()),
              "Channel1 Node(0) Command ID1 data byte 0");
    EXPECT_EQ(byteUseText(map, map.registers[0].bytes[1].front()),
              "Channel1 Node(0) Command ID1 data byte 1");
    EXPECT_TRUE(map.registers[2].bytes[1].empty()); // memory 15 is nobody's
}

// A received length that ends inside a field keeps the bytes it has, as plain bytes; bytes
// beyond the catalogue's fields are listed as response data.
TEST_F(RegisterMapTest, BasicLengthCuttingAFieldListsThePartAsBytes) {
    // Three bytes at 0: the unit at 0, then the float cut to bytes 1-2, so three values.
    addCommand(1, 3000, 0, 0, 3);
    // Eight bytes at 20: unit at 20, float at 21-24, and data bytes 5-7 as "Response data" at 25,
    // two more values.
    addCommand(1, 3000, 0, 20, 8);
    const RegisterMap map = buildRegisterMap(product);
    ASSERT_EQ(map.values.size(), 5u);
    EXPECT_EQ(map.values[1].byteRange, "1-2");
    EXPECT_EQ(map.values[1].dataType, "bytes");
    EXPECT_EQ(map.values[1].length, 2);
    EXPECT_EQ(map.values[4].field, "Response data");
    EXPECT_EQ(map.values[4].byteRange, "5-7");
    EXPECT_EQ(map.values[4].address, 25);
}

TEST_F(RegisterMapTest, AdvancedSegmentsCarryTheirSwapAndTheStatusSegment) {
    // Command 3: loop current 0-3, PV units 4, PV 5-8.
    COrlaCommand* command = addCommand(3, 3000, 0, 0, 0);
    // Offset 63 is the status segment, landing on register 53 (106 / 2). The float at data bytes
    // 5-8 goes to 100 swapped, on registers 50-51 with order CDAB. The unit goes to 104, register
    // 52 high byte. Loop current 0-3 goes unswapped to 108 (ABCD).
    makeAdvanced(*command, {{63, 2, 106, false}, {4, 1, 104, false}, {5, 4, 100, true}, {0, 4, 108, false}});
    const RegisterMap map = buildRegisterMap(product);
    ASSERT_EQ(map.values.size(), 4u);
    const RegisterMapValue& status = valueFor(map, "Command Status");
    EXPECT_EQ(status.dataType, "command status");
    EXPECT_EQ(status.firstRegister, 53);
    const RegisterMapValue& pv = valueFor(map, "Primary Variable");
    EXPECT_EQ(pv.byteOrder, "CDAB");
    EXPECT_EQ(pv.firstRegister, 50);
    EXPECT_EQ(pv.registerCount, 2);
    EXPECT_EQ(pv.unit, "unit code at memory 104 (register 52 high byte)");
    EXPECT_EQ(valueFor(map, "Primary Variable Loop Current").byteOrder, "ABCD");
    // The swap exchanges the registers: memory 100 holds the value's third byte.
    const auto high = std::find_if(map.registers.begin(), map.registers.end(),
                                   [](const RegisterMapRow& r) { return r.number == 50; });
    ASSERT_NE(high, map.registers.end());
    // The float's third byte is data byte 5 + 2 = 7.
    EXPECT_EQ(byteUseText(map, high->bytes[0].front()), "Channel1 Node(0) Command ID3 data byte 7");
    EXPECT_TRUE(map.warnings.empty()) << map.warnings.front();
}

TEST_F(RegisterMapTest, WarnsOfWhatThePlcProgrammerMustKnow) {
    // Seven bytes at 0 fill memory 0-6, so memory 6 is register 3's high byte.
    COrlaCommand* first = addCommand(1, 3000, 0, 0, 7);
    // Four bytes at 7 start on register 3's low byte, so that register holds data of two commands.
    addCommand(48, 3000, 3, 7, 4);  // shares register 3 with the first command
    // Requests 3000-3002 and 3002-3003 share memory 3002, register 1501, whose high byte then has
    // two uses.
    addCommand(48, 3002, 2, 40, 2); // its request overlaps the one before
    COrlaCommand* advanced = addCommand(3, 3010, 0, 0, 0);
    // Offset 70 lies past the last response byte the download can carry, 63.
    makeAdvanced(*advanced, {{70, 2, 60, false}});
    // Only the cast keeps first in use.
    static_cast<void>(first);
    const RegisterMap map = buildRegisterMap(product);
    EXPECT_TRUE(anyContains(map.warnings, "register 3 holds data of two commands"));
    EXPECT_TRUE(
        anyContains(map.warnings, "segment 1 starts at response byte 70, which the download cannot carry"));
    EXPECT_TRUE(anyContains(map.warnings, "memory 3002 (register 1501) is used twice"));
    const auto conflicted = std::find_if(map.registers.begin(), map.registers.end(),
                                         [](const RegisterMapRow& r) { return r.conflict; });
    ASSERT_NE(conflicted, map.registers.end());
    EXPECT_EQ(conflicted->number, 1501);
    EXPECT_EQ(conflicted->bytes[0].size(), 2u);
    EXPECT_TRUE(hasMappingConflict(product));
}

// A project file can hold any number: what the gateway cannot hold is named once, with its
// item and value, and left out of the map; the rest of the command stays.
TEST_F(RegisterMapTest, LeavesOutWhatTheGatewayCannotHold) {
    // Each case puts one out-of-range value, as text, into command 200's request, reply or first
    // segment. A second, valid command 200 follows it. Exactly one warning is expected, naming the
    // faulty command. The first command keeps its other side (one value), and the second adds one
    // value.
    const struct {
        const char* what;
        std::size_t item; // a Basic item, or FirstSegment + field for the first segment
        const char* text;
        const char* warning;
        std::size_t values; // of the first command: its request or its reply
    } cases[] = {
        {"receive length", ReceiveLengthBytes, "2147483647",
         "Length of Receiving Data (BYTE) 2147483647 is outside what the gateway can hold (0~255); left out",
         1},
        {"receive length below zero", ReceiveLengthBytes, "-2147483648",
         "Length of Receiving Data (BYTE) -2147483648 is outside what the gateway can hold (0~255); left out",
         1},
        {"receive length past a byte", ReceiveLengthBytes, "256",
         "Length of Receiving Data (BYTE) 256 is outside what the gateway can hold (0~255)", 1},
        {"receive start", ReceiveMemoryStart, "10000000",
         "Memory Starting Address of Receiving Data 10000000 is outside the receive memory (0~2999)", 1},
        {"receive start in the send memory", ReceiveMemoryStart, "3000",
         "Memory Starting Address of Receiving Data 3000 is outside the receive memory (0~2999)", 1},
        {"send length", SendLengthBytes, "10000000",
         "Length of Sending Data (BYTE) 10000000 is outside what the gateway can hold (0~255)", 1},
        {"send start", SendMemoryStart, "2999",
         "Memory Starting Address of Sending Data 2999 is outside the send memory (3000~4999)", 1},
        {"send start past the memory", SendMemoryStart, "-2147483648",
         "Memory Starting Address of Sending Data -2147483648 is outside the send memory (3000~4999)", 1},
        {"segment offset", FirstSegment, "2147483647",
         "segment 1 starts at response byte 2147483647, which the download cannot carry (at most 63); left "
         "out",
         1},
        {"segment length", FirstSegment + 1, "2147483647",
         "segment 1 length 2147483647 is outside what the gateway can hold (0~255); left out", 1},
        {"segment address", FirstSegment + 2, "-2147483648",
         "segment 1 address -2147483648 is outside the receive memory (0~2999); left out", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh product per case keeps earlier cases' warnings out; the fixture's node pointer
        // is moved onto it.
        CProductTarn fresh;
        fresh.build(GatewayModel::Vela3hTcp);
        node = fresh.channel(0)->addNode();
        const auto addTo = [&](int sendStart, int receiveStart) {
            COrlaCommand* added = node->addHartCommand(fresh.registries(), 200);
            added->setItemInt(SendMemoryStart, sendStart);
            // Only the first command sends (2 bytes at 3000). The second, at 3100, has send length
            // 0 and adds only its reply value at 100.
            added->setItemInt(SendLengthBytes, sendStart == 3000 ? 2 : 0);
            added->setItemInt(ReceiveMemoryStart, receiveStart);
            added->setItemInt(ReceiveLengthBytes, 6);
            return added;
        };
        COrlaCommand* command = addTo(3000, 0);
        if (c.item >= FirstSegment) {
            // For segment items the first command goes Advanced with one segment, from offset 0, 6
            // bytes, to memory 0. The case then overwrites one field of it.
            makeAdvanced(*command, {{0, 6, 0, false}});
            COrlaItem* record = command->segmentRecord(0);
            if (c.item == FirstSegment)
                record->setSegmentOffset(c.text);
            else if (c.item == FirstSegment + 1)
                record->setSegmentLength(c.text);
            else
                record->setSegmentAddress(c.text);
        } else {
            command->itemAt(c.item)->setValue(c.text);
        }
        addTo(3100, 100);
        const RegisterMap map = buildRegisterMap(fresh);
        ASSERT_EQ(map.warnings.size(), 1u);
        EXPECT_EQ(map.warnings[0].rfind("Channel1 Node(0) Command ID200", 0), 0u) << map.warnings[0];
        EXPECT_TRUE(anyContains(map.warnings, c.warning)) << map.warnings[0];
        EXPECT_EQ(map.values.size(), c.values + 1);
        // Nothing that survives may exceed 255 bytes or start outside its own memory.
        for (const RegisterMapValue& value : map.values) {
            EXPECT_LE(value.length, 255);
            EXPECT_TRUE(value.memory == RegisterMapValue::Memory::Send
                            ? value.address >= 3000 && value.address <= 4999
                            : value.address >= 0 && value.address <= 2999);
        }
    }
}

// Warnings are capped per kind: a file with thousands of faults gets twenty lines of each
// kind and one that counts the rest.
TEST_F(RegisterMapTest, CapsTheWarningsOfEachKind) {
    // 1224 receive lengths, from 2147483647 downward, are all out of range. Twenty are named and
    // the rest counted: 1224 - 20 = 1204. The command after them has receive start 5000, outside
    // the receive memory.
    for (int i = 0; i < 1224; ++i)
        addCommand(48, 3000, 2, 0, 2147483647 - i);
    addCommand(48, 3000, 2, 5000, 2);
    const RegisterMap map = buildRegisterMap(product);
    std::size_t lengths = 0;
    for (const std::string& warning : map.warnings)
        lengths += warning.find("Length of Receiving Data (BYTE)") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lengths, 20u);
    EXPECT_TRUE(anyContains(map.warnings, "\u2026 and 1,204 more"));
    EXPECT_TRUE(anyContains(map.warnings, "Memory Starting Address of Receiving Data 5000"));
    // The requests all lie on 3000-3001: the used-twice warnings are capped too.
    EXPECT_TRUE(anyContains(map.warnings, "memory 3000 (register 1500) is used twice"));
    // And the one command that receives fewer bytes than its reply carries.
    EXPECT_LE(map.warnings.size(), 20u + 1 + 1 + 20 + 1 + 1);
    // The lengths, their count and the address are what the map left out.
    ASSERT_EQ(map.leftOut.size(), 22u);
    // The 22 left-out entries are the 20 length warnings, their "more" count and the start-address
    // warning.
    for (const std::size_t index : map.leftOut)
        EXPECT_TRUE(map.warnings[index].ends_with("; left out") ||
                    map.warnings[index].starts_with("\u2026 and "))
            << map.warnings[index];
    // Capping must leave no value pointing at a warning index that does not exist.
    for (const RegisterMapValue& value : map.values)
        for (const std::size_t mark : value.warnings)
            EXPECT_LT(mark, map.warnings.size());
}

// Every byte the mapping collection names in the gateway's memories, and only those, appears
// in the raw view as often as it is collected; a register is a conflict exactly when the
// pre-check finds one among them (lengths of at least one byte, where the pre-check's rule is
// plain byte overlap). A range that starts outside its memory is left out of the map.
void expectMapAgreesWithCollection(const CProductTarn& product) {
    // Only ranges starting inside their own memory are kept, matching what the map keeps, so the
    // counts below compare like with like.
    const RegisterMap map = buildRegisterMap(product);
    const MappingLists all = collectMappings(product);
    MappingLists lists;
    for (const MemoryRange& range : all.send)
        if (range.start >= 3000 && range.start <= 4999)
            lists.send.push_back(range);
    for (const MemoryRange& range : all.receive)
        if (range.start >= 0 && range.start <= 2999)
            lists.receive.push_back(range);
    // collected counts, for each memory byte, how many collected ranges cover it.
    std::map<int, std::size_t> collected;
    for (const auto* list : {&lists.send, &lists.receive})
        for (const MemoryRange& range : *list)
            for (int i = 0; i < range.length; ++i)
                ++collected[range.start + i];
    // mapped takes the same count from the register rows: highAddress for the high byte and
    // highAddress + 1 for the low byte. Empty bytes are skipped so both maps list only covered
    // bytes.
    std::map<int, std::size_t> mapped;
    bool conflict = false;
    for (const RegisterMapRow& row : map.registers) {
        conflict = conflict || row.conflict;
        for (int b = 0; b < 2; ++b)
            if (!row.bytes[static_cast<std::size_t>(b)].empty())
                mapped[row.highAddress + b] = row.bytes[static_cast<std::size_t>(b)].size();
    }
    EXPECT_EQ(mapped, collected);
    EXPECT_EQ(conflict, rangesOverlap(lists.send) || rangesOverlap(lists.receive));
    // hasMappingConflict sees all ranges, so it is compared only when no range was dropped above.
    if (lists.send.size() == all.send.size() && lists.receive.size() == all.receive.size()) {
        EXPECT_EQ(conflict, hasMappingConflict(product));
    }
    for (const RegisterMapValue& value : map.values) {
        // For example, address 11 with length 4 gives first register 5 and count 14 / 2 - 5 + 1 =
        // 3.
        EXPECT_EQ(value.firstRegister, value.address / 2);
        EXPECT_EQ(value.registerCount, (value.address + value.length - 1) / 2 - value.address / 2 + 1);
    }
}

// Answering Yes lets Auto Mapping run on the maximal project. Each request value must then start
// at the register Auto Mapping stored in SendRegisterStart.
TEST(RegisterMapAgreement, MaximalProjectAfterAutoMapping) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    test::fillMaximalProject(product);
    test::ScriptedPrompt prompt;
    prompt.answerNext(Answer::Yes);
    ASSERT_TRUE(autoMapAddresses(product, prompt));
    expectMapAgreesWithCollection(product);
    // The request rows start where Auto Mapping put each command's send data.
    const RegisterMap map = buildRegisterMap(product);
    for (const RegisterMapValue& value : map.values) {
        if (value.memory == RegisterMapValue::Memory::Send) {
            EXPECT_EQ(value.firstRegister, value.command->itemIntValue(SendRegisterStart));
        }
    }
}

TEST(RegisterMapAgreement, SeededRandomProjects) {
    // The fixed seed makes every round reproducible. pick returns 0 to below - 1 by modulo.
    std::mt19937 random(1818);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const int numbers[] = {1, 3, 9, 13, 48, 200};
    int conflicts = 0;
    // Each channel gets one node with 0-3 commands placed in small windows near each memory's
    // start, so overlaps are common. About half stay Basic; the rest go Advanced with 0-3
    // segments, with offset 63 (the status segment) one time in three. Every round is checked as
    // configured, then again after Auto Mapping, which must leave no conflict.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        CProductTarn product;
        product.build(GatewayModel::Vela3hTcp);
        for (CHartbus* channel : product.channels()) {
            COrlaNode* node = channel->addNode();
            for (int c = pick(4); c > 0; --c) {
                COrlaCommand* command =
                    node->addHartCommand(product.registries(), static_cast<unsigned>(numbers[pick(6)]));
                command->setItemInt(SendMemoryStart, 3000 + pick(60));
                command->setItemInt(SendLengthBytes, 1 + pick(6));
                command->setItemInt(ReceiveMemoryStart, pick(60));
                command->setItemInt(ReceiveLengthBytes, 1 + pick(30));
                if (pick(2) == 0)
                    continue;
                command->itemAt(ConfigurationMode)->setValue("Advanced");
                const int segments = pick(4);
                command->segmentRecord(0)->setSegmentEnableCount(decimalText(segments));
                for (int i = 0; i < segments; ++i) {
                    COrlaItem* record = command->segmentRecord(static_cast<std::size_t>(i));
                    record->setSegmentOffset(decimalText(pick(3) == 0 ? 63 : pick(20)));
                    record->setSegmentAddress(decimalText(pick(80)));
                    record->setSegmentLength(decimalText(1 + pick(5)));
                    record->setSegmentSwap(pick(2) == 0);
                }
            }
        }
        conflicts += hasMappingConflict(product);
        expectMapAgreesWithCollection(product);
        // Auto Mapping lays the same commands out without overlaps.
        test::ScriptedPrompt prompt;
        prompt.answerNext(Answer::Yes);
        ASSERT_TRUE(autoMapAddresses(product, prompt));
        expectMapAgreesWithCollection(product);
        EXPECT_FALSE(hasMappingConflict(product));
    }
    // More than 20 of the 200 rounds must hold a conflict before Auto Mapping, so the conflict
    // path is really exercised.
    EXPECT_GT(conflicts, 20);
}

} // namespace
} // namespace korvan
