#include "link/ProductComparison.h"

#include "base/Decimal.h"
#include "link/SegmentTable.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "network/NetworkBlocks.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace korvan {
namespace {

// A product reduced to what travels to the gateway and back.
struct CarriedValue {
    std::string name;
    std::string value;
    // Values of one name are compared only within one scope: the serial block's lists of two
    // protocols share names but are different settings.
    int scope = 0;
};

struct CarriedCommand {
    const COrlaCommand* source = nullptr;
    std::string name;
    std::vector<CarriedValue> values;
    std::vector<SegmentRecord> segments;
};

struct CarriedNode {
    const COrlaNode* source = nullptr;
    std::uint32_t address = 0;
    std::vector<CarriedCommand> commands;
};

struct CarriedChannel {
    const CHartbus* source = nullptr;
    std::string name;
    std::vector<CarriedValue> values;
    std::vector<CarriedNode> nodes;
};

struct CarriedProduct {
    std::string model;
    std::vector<CarriedValue> network;
    std::vector<CarriedChannel> channels;
};

std::string numberText(std::string_view text) {
    return decimalText(decimalValue(text));
}

std::string dottedQuadText(std::string_view text) {
    const auto bytes = dottedQuadBytes(text);
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return buffer;
}

std::string protocolName(int mode) {
    switch (mode) {
    case ModbusSlaveMode:
        return "Modbus Slave";
    case UserConfigMode:
        return "User Config";
    case ModbusTcpMode:
        return "Modbus TCP";
    default:
        return decimalText(mode);
    }
}

// An item a shorter list does not hold is not carried (a list's `at` would answer its last
// item in its place, and carry that one twice).
void addItem(std::vector<CarriedValue>& values, const PtrList<COrlaItem>& list, std::size_t position,
             bool number, int scope = 0) {
    if (const COrlaItem* item = list.exactlyAt(position))
        values.push_back({item->name(), number ? numberText(item->value()) : item->value(), scope});
}

// ---------------------------------------------------------------------------------------
// What the protocol carries. Everything the comparison looks at is gathered here; a value
// left out is one a download does not send or an upload cannot give back, each for the
// reason next to it.
// ---------------------------------------------------------------------------------------

std::vector<CarriedValue> carriedEthernetSide(const CProfilebus& bus) {
    // Over Ethernet the download writes the Ethernet block and switches the bus to Modbus
    // TCP: the protocol mode and the serial modes' lists do not travel.
    std::vector<CarriedValue> values;
    const PtrList<COrlaItem>& list = bus.ethernetItems();
    addItem(values, list, ethernet_item::AssignIpMode, false);
    // A gateway given its address by a BOOTP or DHCP server reports none the project holds:
    // the upload reads the three addresses only under "Manually Assign".
    const COrlaItem* assign = list.exactlyAt(ethernet_item::AssignIpMode);
    if (assign != nullptr && assign->value() == "Manually Assign")
        for (std::size_t i = ethernet_item::IpAddress; i <= ethernet_item::DefaultGateway; ++i)
            if (const COrlaItem* item = list.exactlyAt(i))
                values.push_back({item->name(), dottedQuadText(item->value())});
    // The addresses travel as four bytes: a malformed one is sent as 255.255.255.255.
    for (std::size_t i = ethernet_item::Dns1; i <= ethernet_item::Dns2; ++i)
        if (const COrlaItem* item = list.exactlyAt(i))
            values.push_back({item->name(), dottedQuadText(item->value())});
    return values;
}

std::vector<CarriedValue> carriedSerialSide(const CProfilebus& bus) {
    std::vector<CarriedValue> values;
    values.push_back({bus.selector().name(), protocolName(bus.mode())});
    // Only the current mode's list is in the block; a TCP model's Ethernet list has no place
    // in it at all.
    if (bus.mode() == ModbusSlaveMode) {
        const PtrList<COrlaItem>& list = bus.slaveItems();
        for (std::size_t i = slave_item::Baudrate; i <= slave_item::StopBits; ++i)
            addItem(values, list, i, false, ModbusSlaveMode);
        // The Modbus slave's Communication Interface: the upload does not read its byte and
        // always sets "RS485".
        addItem(values, list, slave_item::SlaveAddress, true, ModbusSlaveMode);
        addItem(values, list, slave_item::CommunicationMode, false, ModbusSlaveMode);
    } else if (bus.mode() == UserConfigMode) {
        const PtrList<COrlaItem>& list = bus.universalItems();
        for (std::size_t i = slave_item::Baudrate; i <= universal_item::HartChannelInterface; ++i)
            addItem(values, list, i, false, UserConfigMode);
    }
    return values;
}

CarriedCommand carriedCommand(const COrlaCommand& command) {
    using namespace command_item;
    CarriedCommand carried;
    carried.source = &command;
    // Names do not travel: an upload names a command "Command ID" and its HART number.
    carried.name = "Command ID" + decimalText(command.commandNumber());
    // An Advanced command is sent with its segment table entry; one without segments comes
    // back "Basic".
    if (command.isAdvanced())
        carried.segments = commandSegments(command);
    const bool advanced = !carried.segments.empty();
    auto number = [&](std::size_t position) { return decimalText(command.itemIntValue(position)); };
    auto item = [&](std::size_t position, std::string value) {
        if (const COrlaItem* it = command.items().exactlyAt(position))
            carried.values.push_back({it->name(), std::move(value)});
    };
    item(ConfigurationMode, advanced ? "Advanced" : "Basic");
    if (const COrlaItem* mode = command.items().exactlyAt(OutputMode))
        item(OutputMode, mode->value());
    item(SendMemoryStart, number(SendMemoryStart));
    // A command without request data comes back with send length 0, as a file read gives it.
    item(SendLengthBytes, carriesNoRequestData(command.commandNumber()) ? "0" : number(SendLengthBytes));
    // An Advanced command's frame carries the table offset in place of the receive range.
    if (!command.isAdvanced()) {
        item(ReceiveMemoryStart, number(ReceiveMemoryStart));
        item(ReceiveLengthBytes, number(ReceiveLengthBytes));
    }
    // Not compared: the register addresses and word lengths (items 3, 5, 7 and 9), which an
    // upload derives from the byte values, and the Command Index, which the download numbers
    // anew by position (the commands are paired by position).
    //
    // Of the segment records only the first `count` travel, and of each its offset, swap,
    // length and address: the enable flags and counts do not. Values are compared whole, not
    // cut to their frame field: a download refuses a value its field cannot carry
    // (DownloadRanges.h), so a gateway holding the cut value does not hold the project.
    return carried;
}

std::vector<CarriedNode> carriedNodes(const CHartbus& channel, bool bothLists) {
    std::vector<CarriedNode> nodes;
    // Only the current mode's list is downloaded: the other stays in the project file. A
    // channel in neither mode downloads no node.
    if (channel.mode() != PointToPointMode && channel.mode() != MultiDropMode)
        return nodes;
    std::vector<const PtrList<COrlaNode>*> lists{&channel.currentNodes()};
    if (bothLists)
        lists.push_back(channel.isPointToPoint() ? &channel.multiDropNodes() : &channel.pointToPointNodes());
    for (const PtrList<COrlaNode>* list : lists)
        for (const COrlaNode* node : *list) {
            if (node == nullptr)
                continue;
            // A node without commands sends nothing: the gateway learns its devices from their
            // commands. Nodes of one address come back as one, with all their commands.
            if (node->commands().empty())
                continue;
            auto same = std::find_if(nodes.begin(), nodes.end(),
                                     [&](const CarriedNode& n) { return n.address == node->address(); });
            if (same == nodes.end())
                same = nodes.insert(nodes.end(), CarriedNode{node, node->address(), {}});
            for (const COrlaCommand* command : node->commands())
                if (command != nullptr)
                    same->commands.push_back(carriedCommand(*command));
        }
    return nodes;
}

CarriedChannel carriedChannel(const CHartbus& channel, bool bothLists) {
    using namespace channel_item;
    CarriedChannel carried;
    carried.source = &channel;
    carried.name = channel.busName();
    // The 'C' frame carries all eight parameters; the enabled state of the timeout count
    // does not travel (the upload sets it from the timeout action).
    const bool number[] = {false, false, false, false, true, true, false, true};
    for (std::size_t i = MasterType; i <= TimeoutCount; ++i)
        addItem(carried.values, channel.items(), i, number[i]);
    carried.nodes = carriedNodes(channel, bothLists);
    return carried;
}

CarriedProduct carriedProduct(const CProductTarn& product, NetworkBlock block, bool uploaded) {
    CarriedProduct carried;
    carried.model = std::string(modelName(product.gatewayModel()));
    carried.network = block == NetworkBlock::Ethernet ? carriedEthernetSide(product.networkBus())
                                                      : carriedSerialSide(product.networkBus());
    for (const CHartbus* channel : product.channels())
        if (channel != nullptr)
            carried.channels.push_back(carriedChannel(*channel, uploaded));
    return carried;
}

// ---------------------------------------------------------------------------------------

std::string nodeLabel(std::uint32_t address) {
    return nodeNameFor(address);
}

class Comparison {
public:
    std::vector<ProductDifference> differences;

    // Values both sides carry: one a side does not carry at all follows from another value
    // that differs (the configuration mode, the Assign IP Mode, the protocol).
    //
    // Values pair by name: the k-th value of a name with the k-th of that name on the other
    // side, as a file may give two items of one list the same name.
    void values(const std::string& where, const std::vector<CarriedValue>& first,
                const std::vector<CarriedValue>& second, const DifferenceTarget& target) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            const CarriedValue& a = first[i];
            const auto earlier = static_cast<std::size_t>(
                std::count_if(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(i),
                              [&](const CarriedValue& v) { return sameName(v, a); }));
            if (const CarriedValue* b = find(second, a, earlier); b != nullptr && a.value != b->value)
                add(where + " / " + a.name, a.value, b->value, target);
        }
    }

    void channel(const CarriedChannel& a, const CarriedChannel& b) {
        DifferenceTarget target{false, a.source, nullptr, nullptr};
        values(a.name, a.values, b.values, target);
        std::vector<const CarriedNode*> leftA;
        std::vector<const CarriedNode*> leftB;
        std::vector<bool> pairedB(b.nodes.size(), false);
        std::vector<std::pair<const CarriedNode*, const CarriedNode*>> pairs;
        for (const CarriedNode& nodeA : a.nodes) {
            auto match = std::find_if(b.nodes.begin(), b.nodes.end(),
                                      [&](const CarriedNode& n) { return n.address == nodeA.address; });
            if (match == b.nodes.end()) {
                leftA.push_back(&nodeA);
                continue;
            }
            pairedB[static_cast<std::size_t>(match - b.nodes.begin())] = true;
            pairs.emplace_back(&nodeA, &*match);
        }
        for (std::size_t i = 0; i < b.nodes.size(); ++i)
            if (!pairedB[i])
                leftB.push_back(&b.nodes[i]);
        // The nodes left over on both sides, in order: the same device at another address.
        for (std::size_t i = 0; i < std::max(leftA.size(), leftB.size()); ++i) {
            const CarriedNode* nodeA = i < leftA.size() ? leftA[i] : nullptr;
            const CarriedNode* nodeB = i < leftB.size() ? leftB[i] : nullptr;
            if (nodeA && nodeB) {
                add(a.name + " / " + nodeLabel(nodeA->address) + " / HART Slave Address",
                    decimalText(nodeA->address), decimalText(nodeB->address),
                    {false, a.source, nodeA->source});
                pairs.emplace_back(nodeA, nodeB);
            } else if (nodeA) {
                add(a.name + " / " + nodeLabel(nodeA->address), "present", std::string(absentValue),
                    {false, a.source, nodeA->source});
            } else {
                add(a.name + " / " + nodeLabel(nodeB->address), std::string(absentValue), "present",
                    {false, a.source});
            }
        }
        for (const auto& [nodeA, nodeB] : pairs)
            node(a.name + " / " + nodeLabel(nodeA->address), *nodeA, *nodeB, a.source);
    }

    void product(const CarriedProduct& a, const CarriedProduct& b) {
        if (a.model != b.model)
            add("Model", a.model, b.model, {});
        values("Fieldbus", a.network, b.network, {true});
        for (std::size_t i = 0; i < std::max(a.channels.size(), b.channels.size()); ++i) {
            if (i < a.channels.size() && i < b.channels.size())
                channel(a.channels[i], b.channels[i]);
            else if (i < a.channels.size())
                add(a.channels[i].name, "present", std::string(absentValue), {false, a.channels[i].source});
            else
                add(b.channels[i].name, std::string(absentValue), "present", {});
        }
    }

private:
    static bool sameName(const CarriedValue& a, const CarriedValue& b) {
        return a.name == b.name && a.scope == b.scope;
    }

    // The value of the wanted one's name after `skipped` others of that name.
    static const CarriedValue* find(const std::vector<CarriedValue>& list, const CarriedValue& wanted,
                                    std::size_t skipped) {
        for (const CarriedValue& value : list)
            if (sameName(value, wanted) && skipped-- == 0)
                return &value;
        return nullptr;
    }

    void add(std::string where, std::string first, std::string second, DifferenceTarget target) {
        differences.push_back({std::move(where), std::move(first), std::move(second), target});
    }

    // The label of the command at `position`: its name, with its place among the node's
    // commands of that name when there are more than one.
    static std::string commandLabel(const std::vector<CarriedCommand>& commands, std::size_t position) {
        const std::string& name = commands[position].name;
        const auto same = std::count_if(commands.begin(), commands.end(),
                                        [&](const CarriedCommand& c) { return c.name == name; });
        if (same < 2)
            return name;
        const auto before =
            std::count_if(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(position),
                          [&](const CarriedCommand& c) { return c.name == name; });
        return name + " (" + decimalText(before + 1) + ")";
    }

    void node(const std::string& where, const CarriedNode& a, const CarriedNode& b, const CHartbus* channel) {
        for (std::size_t i = 0; i < std::max(a.commands.size(), b.commands.size()); ++i) {
            const CarriedCommand* commandA = i < a.commands.size() ? &a.commands[i] : nullptr;
            const CarriedCommand* commandB = i < b.commands.size() ? &b.commands[i] : nullptr;
            const DifferenceTarget target{false, channel, a.source, commandA ? commandA->source : nullptr};
            if (commandA == nullptr) {
                add(where + " / " + commandLabel(b.commands, i), std::string(absentValue), "present", target);
                continue;
            }
            const std::string here = where + " / " + commandLabel(a.commands, i);
            if (commandB == nullptr) {
                add(here, "present", std::string(absentValue), target);
            } else if (commandA->name != commandB->name) {
                // Another HART command in that place: its items are another command's.
                add(where + " / command " + decimalText(static_cast<std::int64_t>(i) + 1), commandA->name,
                    commandB->name, target);
            } else {
                values(here, commandA->values, commandB->values, target);
                segments(here, *commandA, *commandB, target);
            }
        }
    }

    void segments(const std::string& where, const CarriedCommand& a, const CarriedCommand& b,
                  const DifferenceTarget& target) {
        if (a.segments.size() != b.segments.size())
            add(where + " / Segments", decimalText(static_cast<std::int64_t>(a.segments.size())),
                decimalText(static_cast<std::int64_t>(b.segments.size())), target);
        for (std::size_t k = 0; k < std::min(a.segments.size(), b.segments.size()); ++k) {
            const SegmentRecord& x = a.segments[k];
            const SegmentRecord& y = b.segments[k];
            const std::string here = where + " / Segment " + decimalText(static_cast<std::int64_t>(k) + 1);
            auto field = [&](const char* name, std::int64_t first, std::int64_t second) {
                if (first != second)
                    add(here + " / " + name, decimalText(first), decimalText(second), target);
            };
            field("Offset", x.offset, y.offset);
            field("Length", x.length, y.length);
            field("Address", x.address, y.address);
            if (x.swap != y.swap)
                add(here + " / Swap", x.swap ? "on" : "off", y.swap ? "on" : "off", target);
        }
    }
};

} // namespace

NetworkBlock nativeNetworkBlock(GatewayModel model) {
    return isTcpModel(model) ? NetworkBlock::Ethernet : NetworkBlock::Serial;
}

ComparisonOptions fileComparisonOptions(GatewayModel model) {
    return {nativeNetworkBlock(model), false};
}

std::vector<ProductDifference> compareProducts(const CProductTarn& first, const CProductTarn& second,
                                               const ComparisonOptions& options) {
    Comparison comparison;
    comparison.product(carriedProduct(first, options.networkBlock, false),
                       carriedProduct(second, options.networkBlock, options.secondIsUpload));
    return std::move(comparison.differences);
}

std::string differenceLine(const ProductDifference& difference) {
    return difference.where + '\t' + difference.first + '\t' + difference.second;
}

} // namespace korvan
