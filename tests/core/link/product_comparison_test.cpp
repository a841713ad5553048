/*
 * Compares two round-trip projects with compareProducts and checks the lines differenceLine makes
 * from the result. Each case builds two equal products, changes the second, and expects one line
 * per difference, written as where, first value and second value joined by tabs. It expects no
 * line for things the protocol does not carry. Further tests cover items sharing one name, the
 * first product's objects named in a difference, the serial block of an RTU model, and products of
 * two models.
 */
#include "link/ProductComparison.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/LinkProjects.h"

#include <functional>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;

struct Change {
    const char* what;
    // Applied to the second product only.
    std::function<void(CProductTarn&)> change;
    // The lines expected, "where<TAB>first<TAB>second"; none: no difference.
    std::vector<std::string> lines;
};

// Returns the same product so that building and filling happen in one call; every product compared
// here starts from this fill.
CProductTarn& project(CProductTarn& product, GatewayModel model = GatewayModel::Vela3hTcp) {
    product.build(model);
    test::fillRoundTripProject(product);
    return product;
}

// The node index counts within currentNodes(), and position counts within that node's commands.
COrlaCommand& command(CProductTarn& product, std::size_t channel, std::size_t node, std::size_t position) {
    return *product.channel(channel)->currentNodes().at(node)->commandAt(position);
}

// Keeps the order in which compareProducts returns differences, which the expected lists follow.
std::vector<std::string> lines(const std::vector<ProductDifference>& differences) {
    std::vector<std::string> result;
    for (const ProductDifference& difference : differences)
        result.push_back(differenceLine(difference));
    return result;
}

// A function-local static, built once on first use.
const std::vector<Change>& changes() {
    static const std::vector<Change> table{
        {"network-side value",
         [](CProductTarn& p) {
             p.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("10.1.2.4");
         },
         {"Fieldbus / IP Address\t10.1.2.3\t10.1.2.4"}},
        {"assign mode hides the addresses an upload does not read",
         [](CProductTarn& p) {
             // With DHCP the changed address is not compared, so only the mode line appears.
             p.networkBus().ethernetItems().at(ethernet_item::AssignIpMode)->setValue("DHCP");
             p.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("10.9.9.9");
         },
         {"Fieldbus / Assign IP Mode\tManually Assign\tDHCP"}},
        {"channel parameter",
         [](CProductTarn& p) { p.channel(0)->itemAt(channel_item::ResponseTimeout)->setValue("500"); },
         {"Channel1 / Response Timeout\t256\t500"}},
        {"node address",
         [](CProductTarn& p) {
             // channel(2) is shown as Channel3, because the names count channels from one.
             COrlaNode* node = p.channel(2)->multiDropNodes().at(1);
             node->setAddress(7);
         },
         {"Channel3 / Node(2) / HART Slave Address\t2\t7"}},
        {"command item",
         [](CProductTarn& p) { command(p, 0, 0, 0).setItemInt(ReceiveLengthBytes, 9); },
         {"Channel1 / Node(0) / Command ID3 / Length of Receiving Data (BYTE)\t24\t9"}},
        {"segment",
         [](CProductTarn& p) { command(p, 0, 0, 1).segmentRecord(1)->setSegmentLength("3"); },
         {"Channel1 / Node(0) / Command ID9 / Segment 2 / Length\t2\t3"}},
        {"segment count",
         [](CProductTarn& p) {
             // Setting the enable count to 2 on the first three records turns 3 segments into 2.
             for (std::size_t i = 0; i < 3; ++i)
                 command(p, 0, 0, 1).segmentRecord(i)->setSegmentEnableCount("2");
         },
         {"Channel1 / Node(0) / Command ID9 / Segments\t3\t2"}},
        {"command missing",
         [](CProductTarn& p) {
             COrlaNode* node = p.channel(0)->currentNodes().at(0);
             // Removing the third command reports it as present in the first product and (none) in
             // the second.
             node->removeCommand(node->commandAt(2));
         },
         {"Channel1 / Node(0) / Command ID35\tpresent\t(none)"}},
        {"another HART command in its place",
         [](CProductTarn& p) { command(p, 0, 0, 0).setCommandNumber(1); },
         {"Channel1 / Node(0) / command 1\tCommand ID3\tCommand ID1"}},
        {"node missing",
         [](CProductTarn& p) { p.channel(2)->multiDropNodes().at(1)->clearCommands(); },
         {"Channel3 / Node(2)\tpresent\t(none)"}},
        // What the protocol does not carry.
        {"names",
         [](CProductTarn& p) {
             // Names are not carried, so changing them makes no difference.
             p.channel(0)->currentNodes().at(0)->setNodeName("Flow meter");
             command(p, 0, 0, 0).setCommandName("Read PV");
         },
         {}},
        {"derived register items and the command index",
         [](CProductTarn& p) {
             command(p, 0, 0, 0).setItemInt(ReceiveRegisterStart, 77);
             command(p, 0, 0, 0).setItemInt(ReceiveLengthWords, 1);
             command(p, 0, 0, 0).setItemInt(CommandIndex, 40);
         },
         {}},
        {"the other mode's nodes",
         [](CProductTarn& p) { p.channel(0)->appendMultiDropNode(p.channel(2)->multiDropNodes().at(0)); },
         {}},
        {"a node without commands", [](CProductTarn& p) { p.channel(2)->addNode(); }, {}},
        {"an Advanced command's receive range and unused segment records",
         [](CProductTarn& p) {
             command(p, 0, 0, 1).setItemInt(ReceiveLengthBytes, 50);
             command(p, 0, 0, 1).segmentRecord(5)->setSegmentLength("9");
         },
         {}},
        {"the serial lists on a TCP model",
         [](CProductTarn& p) { p.networkBus().slaveItems().at(slave_item::Baudrate)->setValue("300"); },
         {}},
        {"a number's leading zeros",
         [](CProductTarn& p) { p.channel(0)->itemAt(channel_item::DelayBetweenPolls)->setValue("01000"); },
         {}},
    };
    return table;
}

// Fresh products for each case, so one case's change never leaks into the next.
TEST(ProductComparison, OneLinePerKindOfDifference) {
    for (const Change& c : changes()) {
        SCOPED_TRACE(c.what);
        CProductTarn first;
        CProductTarn second;
        project(first);
        project(second);
        c.change(second);
        EXPECT_EQ(lines(compareProducts(first, second, fileComparisonOptions(GatewayModel::Vela3hTcp))),
                  c.lines);
    }
}

// Values pair by name, the k-th of a name with the k-th: a file may give two items of one
// command or channel the same name, and the project still equals itself.
TEST(ProductComparison, ItemsOfOneNameStillPairWithThemselves) {
    CProductTarn first;
    project(first);
    COrlaCommand& changed = command(first, 0, 0, 0);
    // Gives SendMemoryStart the same name as OutputMode, so the command now has two items of one
    // name.
    changed.itemAt(SendMemoryStart)->setName(changed.itemAt(OutputMode)->name());
    first.channel(1)->itemAt(channel_item::ResponseTimeout)->setName("Delay Between Polls");
    // With default options, a product compared with itself still gives no lines despite the shared
    // names.
    EXPECT_EQ(lines(compareProducts(first, first, {})), std::vector<std::string>{});
    CProductTarn second;
    project(second);
    COrlaCommand& other = command(second, 0, 0, 0);
    other.itemAt(SendMemoryStart)->setName(other.itemAt(OutputMode)->name());
    // The line carries the shared name with SendMemoryStart's values, 3000 and 3100. The second
    // item of that name pairs with the second, not with OutputMode.
    other.setItemInt(SendMemoryStart, 3100);
    EXPECT_EQ(lines(compareProducts(first, second, {})),
              std::vector<std::string>{
                  "Channel1 / Node(0) / Command ID3 / Mode of Outputting Commands\t3000\t3100"});
}

TEST(ProductComparison, TheDifferenceNamesTheFirstProductsObjects) {
    CProductTarn first;
    CProductTarn second;
    project(first);
    project(second);
    command(second, 0, 0, 0).setItemInt(ReceiveLengthBytes, 9);
    const auto differences = compareProducts(first, second, fileComparisonOptions(GatewayModel::Vela3hTcp));
    ASSERT_EQ(differences.size(), 1u);
    // The targets point into the first product, not the second.
    EXPECT_EQ(differences[0].target.channel, first.channel(0));
    EXPECT_EQ(differences[0].target.node, first.channel(0)->currentNodes().at(0));
    EXPECT_EQ(differences[0].target.command, &command(first, 0, 0, 0));
}

TEST(ProductComparison, SerialBlockCarriesTheCurrentModesList) {
    struct Case {
        const char* what;
        std::function<void(CProductTarn&)> change;
        std::vector<std::string> lines;
    };
    // On an RTU model only the current mode's serial list is compared. Slave address and mode give
    // lines; the interface and the Ethernet list do not.
    const Case cases[] = {
        {"slave address",
         [](CProductTarn& p) { p.networkBus().slaveItems().at(slave_item::SlaveAddress)->setValue("18"); },
         {"Fieldbus / Slave Address\t17\t18"}},
        {"protocol",
         [](CProductTarn& p) { p.networkBus().setMode(UserConfigMode); },
         {"Fieldbus / Mode\tModbus Slave\tUser Config"}},
        {"the slave's interface, which an upload always sets",
         [](CProductTarn& p) { p.networkBus().slaveItems().at(slave_item::Interface)->setValue("RS422"); },
         {}},
        {"the Ethernet list",
         [](CProductTarn& p) {
             p.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("10.0.0.9");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProductTarn first;
        CProductTarn second;
        project(first, GatewayModel::Vela3hRtu);
        project(second, GatewayModel::Vela3hRtu);
        c.change(second);
        EXPECT_EQ(lines(compareProducts(first, second, fileComparisonOptions(GatewayModel::Vela3hRtu))),
                  c.lines);
    }
}

TEST(ProductComparison, ProductsOfTwoModels) {
    CProductTarn first;
    CProductTarn second;
    project(first, GatewayModel::Vela3hTcp);
    project(second, GatewayModel::Vela1hTcp);
    const auto found = lines(compareProducts(first, second, fileComparisonOptions(GatewayModel::Vela3hTcp)));
    // At least three lines, so front and back are different lines: the model comes first, and the
    // channel the second product lacks comes last.
    ASSERT_GE(found.size(), 3u);
    EXPECT_EQ(found.front(), "Model\tVela-3H-TCP\tVela-1H-TCP");
    EXPECT_EQ(found.back(), "Channel3\tpresent\t(none)");
}

} // namespace
} // namespace korvan
