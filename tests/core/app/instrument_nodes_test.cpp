// From devices to nodes and back: the instrument list read and refused by line, the nodes a
// scan or a list makes, and Check Devices.
#include "app/InstrumentNodes.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// An answering device at the given address with a fixed identity apart from the id, which a caller
// can vary; the tag becomes the first field of its tag info.
ScannedAddress device(int address, const std::string& tag, std::uint32_t id = 1) {
    ScannedAddress found;
    found.address = address;
    found.answered = true;
    found.identity.manufacturer = 38;
    found.identity.deviceType = 7;
    found.identity.deviceId = id;
    found.tag = HartTagInfo{tag, "", 1, 1, 2024};
    return found;
}

// Left unanswered, the address counts as one where no device replied, as the missing-device line
// in CheckDevices shows.
ScannedAddress silent(int address) {
    ScannedAddress found;
    found.address = address;
    return found;
}

DeviceScanResult scanOf(std::vector<ChannelScan> channels) {
    DeviceScanResult result;
    result.channels = std::move(channels);
    return result;
}

// Shows what the reader tolerates: bytes ahead of the header, extra columns such as Area, CRLF
// line ends, a blank line, a quoted tag, Channel2 as well as 2, and commands split by a semicolon
// or a space.
TEST(InstrumentList, ReadsTheColumnsItNeedsAndIgnoresTheRest) {
    const auto read = readInstrumentList("\xEF\xBB\xBFTag,Area,Channel,Polling Address,Commands\r\n"
                                         "tt-101,North,1,0,3;48\r\n"
                                         "\r\n"
                                         "\"PT-201\",South,Channel2,1,\r\n"
                                         "FT-202,South,2,2,1 2\r\n",
                                         GatewayModel::Vela3hTcp);
    ASSERT_EQ(read.error, "");
    // The blank line gives no instrument, so three rows remain.
    ASSERT_EQ(read.instruments.size(), 3u);
    // Tags are upper-cased: tt-101 becomes TT-101.
    EXPECT_EQ(read.instruments[0].tag, "TT-101");
    EXPECT_EQ(read.instruments[0].commands, (std::vector<unsigned>{3, 48}));
    // Channels are stored from zero: Channel2 in the file is 1 here.
    EXPECT_EQ(read.instruments[1].channel, 1);
    // An empty commands cell gives command 3 alone.
    EXPECT_EQ(read.instruments[1].commands, (std::vector<unsigned>{3}));
    // Line numbers count every line, the blank one too: header 1, TT-101 2, blank 3, PT-201 4.
    EXPECT_EQ(read.instruments[1].line, 4);
    EXPECT_EQ(read.instruments[2].commands, (std::vector<unsigned>{1, 2}));
}

// Each bad list yields only a message naming the first line at fault and no instruments, even
// where earlier rows were good; a header may call the polling address column just address.
TEST(InstrumentList, ABadRowIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"", "the list is empty: it needs a header row naming channel, polling address and tag"},
             Case{"channel,tag\n1,A\n",
                  "line 1: the header row must name the columns channel, polling address and tag"},
             Case{"channel,address,tag\n1,0,A\n4,1,B\n", "line 3: the channel \"4\" is not one of 1-3"},
             Case{"channel,address,tag\n1,16,A\n",
                  "line 2: the polling address \"16\" is not one of 0-15, the "
                  "addresses the gateway polls"},
             Case{"channel,address,tag\n1,x,A\n", "line 2: the polling address \"x\" is not one of 0-15, the "
                                                  "addresses the gateway polls"},
             Case{
                 "channel,address,tag\n1,1,TOO-LONG-TAG\n",
                 "line 2: the tag \"TOO-LONG-TAG\" is not a HART tag (at most 8 characters of packed ASCII)"},
             Case{"channel,address,tag,commands\n1,1,A,3;4\n",
                  "line 2: \"4\" is not a HART command Korvan knows"},
             Case{"channel,address,tag\n1,1,A\n1,1,B\n", "line 3: Channel1 address 1 is listed twice"},
             Case{"channel,address,tag\n1,1,\"A\n", "line 2: a quoted cell is not closed"},
         }) {
        const auto read = readInstrumentList(c.text, GatewayModel::Vela3hTcp);
        EXPECT_EQ(read.error, c.error) << c.text;
        EXPECT_TRUE(read.instruments.empty());
    }
    // A one-channel gateway has Channel1 only.
    EXPECT_EQ(readInstrumentList("channel,address,tag\n2,1,A\n", GatewayModel::Vela1hTcp).error,
              "line 2: the channel \"2\" is not one of 1-1");
}

TEST(InstrumentList, AScanWritesTheListANewProjectReads) {
    ChannelScan first{0, {device(0, "TT-101"), silent(1)}};
    ChannelScan second{1, {device(1, "=CMD"), device(2, "FT-202")}};
    // Channel index 0 is written as 1 and index 1 as 2; the silent address is left out, so the
    // list reads back as three instruments.
    const std::string list = instrumentListCsv(scanOf({first, second}));
    // The three columns the reader needs come first, then identity columns it passes over.
    EXPECT_EQ(
        list.substr(0, list.find('\n') + 1),
        "channel,polling address,tag,commands,long tag,manufacturer,device type,revisions,unique identifier,"
        "descriptor\r\n");
    EXPECT_NE(list.find("\r\n2,1,'=CMD,3,"), std::string::npos) << list; // kept from being a formula
    const auto read = readInstrumentList(list, GatewayModel::Vela3hTcp);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.instruments.size(), 3u);
    // The apostrophe added on writing is taken off again on reading.
    EXPECT_EQ(read.instruments[1].tag, "=CMD");
}

// Tags a spreadsheet would take for a formula are written with a leading apostrophe, in the
// instrument list and in the scan's own CSV, and the list reads back with the tags as found.
TEST(InstrumentList, FormulaLikeTagsComeBackAsTheyWere) {
    // Five tags start with a character a spreadsheet treats specially, and -1 reads as a number.
    const std::vector<std::string> tags{"=TT101", "+PT201", "-FT202", "@LT203", "'QT204", "-1"};
    ChannelScan channel{1, {}};
    for (std::size_t i = 0; i < tags.size(); ++i)
        channel.addresses.push_back(device(static_cast<int>(i), tags[i], static_cast<std::uint32_t>(i + 1)));
    const DeviceScanResult scan = scanOf({channel});
    const std::string list = instrumentListCsv(scan);
    const std::string table = scanCsv(scan);
    // Expected cells: =, +, - and @ gain an apostrophe, a tag already starting with one is written
    // unchanged, and -1, a plain number, is written bare.
    for (const char* written : {"\r\n2,0,'=TT101,", "\r\n2,1,'+PT201,", "\r\n2,2,'-FT202,", "\r\n2,3,'@LT203,",
                                "\r\n2,4,'QT204,", "\r\n2,5,-1,"}) {
        EXPECT_NE(list.find(written), std::string::npos) << written << '\n' << list;
        EXPECT_NE(table.find(written), std::string::npos) << written << '\n' << table;
    }
    // The protection is the apostrophe alone, never a quoted cell opening with =.
    EXPECT_EQ(list.find("\"="), std::string::npos) << list;
    const auto read = readInstrumentList(list, GatewayModel::Vela3hTcp);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.instruments.size(), tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(read.instruments[i].tag, tags[i]);
}

TEST(InstrumentNodes, OneDeviceAtZeroIsPointToPointOthersMultiDrop) {
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    const std::vector<Instrument> instruments{
        {0, 0, "TT-101", {3}, 0}, {1, 1, "PT-201", {3}, 0}, {1, 4, "FT-202", {3, 48}, 0}};
    ASSERT_EQ(addInstrumentNodes(product, instruments), "");
    const CHartbus& first = *product.channel(0);
    // One device at address 0 makes Channel1 point-to-point; two devices make Channel2 multi-drop.
    EXPECT_TRUE(first.isPointToPoint());
    ASSERT_EQ(first.currentNodes().size(), 1u);
    EXPECT_EQ(first.currentNodes().at(0)->deviceTag(), "TT-101");
    const COrlaCommand& three = *first.currentNodes().at(0)->commandAt(0);
    EXPECT_EQ(three.commandNumber(), 3u);
    EXPECT_EQ(three.itemIntValue(command_item::ReceiveLengthBytes), 24); // the catalogue's reply layout
    // After the 24 bytes of Channel1's command 3, Channel2's first command starts at 24.
    const CHartbus& second = *product.channel(1);
    EXPECT_FALSE(second.isPointToPoint());
    ASSERT_EQ(second.currentNodes().size(), 2u);
    EXPECT_EQ(second.currentNodes().at(1)->address(), 4u);
    // A node is named by its address.
    EXPECT_EQ(second.currentNodes().at(1)->nodeName(), "Node(4)");
    EXPECT_EQ(second.currentNodes().at(1)->commandCount(), 2);
    // The commands follow each other in receive memory.
    EXPECT_EQ(second.currentNodes().at(0)->commandAt(0)->itemIntValue(command_item::ReceiveMemoryStart), 24);

    // A refused change changes nothing.
    const std::string problem = addInstrumentNodes(product, {{0, 5, "X", {3}, 0}});
    // The refusal names the channel and its rule, and Channel1 keeps its single node.
    EXPECT_EQ(problem, "Channel1 is point-to-point: its device must be at address 0, not 5");
    EXPECT_EQ(product.channel(0)->currentNodes().size(), 1u);
    // B at address 1 would be valid, yet neither device is added: the whole list is refused.
    EXPECT_EQ(
        addInstrumentNodes(product, {{2, 0, "A", {3}, 0}, {2, 1, "B", {3}, 0}}),
        "Channel3 is multi-drop with several devices: address 0 cannot be polled there (give the device an "
        "address from 1 to 15)");
    EXPECT_TRUE(product.channel(2)->currentNodes().empty());
}

// Expected nodes are walked in order, each giving its own lines, and here the extra device comes
// last.
TEST(CheckDevices, SwappedMissingAndExtraDevices) {
    const std::vector<Instrument> expected{
        {0, 0, "TT-101", {}, 0}, {1, 1, "PT-201", {}, 0}, {1, 2, "FT-202", {}, 0}, {1, 3, "LT-203", {}, 0}};
    // PT-201 and FT-202 swapped; LT-203 gone; an extra device at 5.
    const DeviceScanResult found =
        scanOf({ChannelScan{0, {device(0, "TT-101")}},
                ChannelScan{1, {device(1, "FT-202"), device(2, "PT-201"), silent(3), device(5, "XT-999")}}});
    const DeviceCheck check = checkDevices(expected, found);
    std::vector<std::string> lines;
    for (const DeviceCheckLine& line : check.lines)
        lines.push_back(line.text);
    // A swap gives two lines per node: the tag found in its place, then where its own tag was
    // found.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Channel1 Node(0) TT-101: found",
                         "Channel2 Node(1): expected PT-201, found FT-202",
                         "Channel2 Node(1) PT-201: found at Channel2 address 2",
                         "Channel2 Node(2): expected FT-202, found PT-201",
                         "Channel2 Node(2) FT-202: found at Channel2 address 1",
                         "Channel2 Node(3) LT-203: missing, no device answers at address 3",
                         "Channel2 address 5: extra device XT-999, no node expects it",
                     }));
    // A swapped or missing node fails the check.
    EXPECT_TRUE(check.failed());
    // Only an extra device: no node misses its own.
    EXPECT_FALSE(checkDevices({{0, 0, "TT-101", {}, 0}},
                              scanOf({ChannelScan{0, {device(0, "TT-101"), device(1, "B")}}}))
                     .failed());
    // A channel the scan did not try is not judged.
    EXPECT_TRUE(checkDevices({{2, 1, "Q", {}, 0}}, scanOf({ChannelScan{0, {}}})).lines.empty());
}

} // namespace
} // namespace korvan
