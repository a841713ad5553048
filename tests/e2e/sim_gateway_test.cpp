// vela-sim as a whole gateway: a project downloaded, its devices polled, their values read
// back over Modbus at the registers the register map names, with libmodbus as the PLC.
#include "SimProcess.h"
#include "app/AppState.h"
#include "app/StartSequence.h"
#include "base/Decimal.h"
#include "base/Ieee754.h"
#include "base/PackedAscii.h"
#include "link/ConfigurationDownload.h"
#include "link/SerialGatewayLink.h"
#include "link/TcpGatewayLink.h"
#include "mapping/PlcLayout.h"
#include "mapping/RegisterMap.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "tools/CommandDataExchange.h"
#include "tools/DiagnoseExchange.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <modbus.h>
#include <set>
#include <thread>

namespace korvan {
namespace {

using namespace command_item;
using Memory = std::array<std::uint8_t, 3000>;

// A device of the --devices file, with held values.
struct Device {
    int channel = 1;
    int address = 0;
    std::string tag;
    float pv = 0, sv = 0;
    int pvUnit = 32, svUnit = 7;
    float current = 12, percent = 50;
};

// Channel 1, address 0 is the one device with fixed values; every other address derives them from
// its place, e.g. channel 2, address 3 gives level 203, so tag "D2-3", pv 203, sv -203, units 33
// and 12, current 7.5 and percent 20.
Device deviceFor(int channel, int address) {
    if (channel == 1 && address == 0)
        return {1, 0, "TT-101", 23.5f, 1.25f, 32, 7, 12.0f, 50.0f};
    // The level is unique per device while channels stay below 10 and addresses below 100, so a
    // value landing in the wrong device's registers shows up as a mismatch.
    const auto level = static_cast<float>(100 * channel + address);
    return {channel,
            address,
            "D" + std::to_string(channel) + "-" + std::to_string(address),
            level,
            -level,
            33,
            12,
            4.5f + static_cast<float>(address),
            10.0f * static_cast<float>(channel)};
}

// Devices at polling addresses 0 to `lastAddress` of every channel.
std::string writeDevices(const test::TempDir& dir, int channels, int lastAddress = 15) {
    // The file goes into the temporary directory and is closed when `file` leaves scope, before
    // the path is handed to the simulator.
    std::ofstream file(dir.file("devices.json"));
    file << "{\"devices\": [";
    for (int channel = 1; channel <= channels; ++channel)
        for (int address = 0; address <= lastAddress; ++address) {
            const Device d = deviceFor(channel, address);
            // The loops always start at channel 1, address 0, so only the first record goes
            // without a leading comma and the JSON array stays well formed.
            file << (channel == 1 && address == 0 ? "" : ",") << "\n  {\"channel\": " << channel
                 << ", \"address\": " << address << ", \"tag\": \"" << d.tag << "\", \"manufacturer\": 38"
                 << ", \"pv\": {\"value\": " << d.pv << ", \"unit\": " << d.pvUnit << "}"
                 << ", \"sv\": {\"value\": " << d.sv << ", \"unit\": " << d.svUnit << "}"
                 << ", \"current\": " << d.current << ", \"percent\": " << d.percent
                 << ", \"wave\": {\"amplitude\": 0, \"period_s\": 60}}";
        }
    file << "\n]}\n";
    return dir.file("devices.json");
}

// The bytes come out in `floatToBytes`'s order, which `floatFromBytes` reads back when the tests
// decode registers.
void appendFloat(Bytes& bytes, float value) {
    const auto raw = floatToBytes(value);
    bytes.insert(bytes.end(), raw.begin(), raw.end());
}

// The reply data a device with held values gives for the commands these projects poll, laid
// out as HART's command tables say (command 9 with no request: slot 0 the primary variable,
// the other slots unused; its time stamp is left out).
Bytes replyData(const Device& d, int command) {
    // The lengths are 5 bytes for command 1, 8 for command 2 and 24 for command 3 (current, then
    // four unit-and-float pairs). Command 9 takes 65 bytes: one leading byte and eight slots of 8.
    // Command 13 takes 21: an 8-character tag packed into 6 bytes, a 16-character descriptor
    // packed into 12, and 3 more.
    Bytes data;
    switch (command) {
    case 1:
        data.push_back(static_cast<std::uint8_t>(d.pvUnit));
        appendFloat(data, d.pv);
        break;
    case 2:
        appendFloat(data, d.current);
        appendFloat(data, d.percent);
        break;
    case 3:
        appendFloat(data, d.current);
        data.push_back(static_cast<std::uint8_t>(d.pvUnit));
        appendFloat(data, d.pv);
        data.push_back(static_cast<std::uint8_t>(d.svUnit));
        appendFloat(data, d.sv);
        for (int variable = 0; variable < 2; ++variable) {
            data.push_back(32);
            appendFloat(data, 0);
        }
        break;
    case 9:
        data = {0, 0, 0, static_cast<std::uint8_t>(d.pvUnit)};
        appendFloat(data, d.pv);
        data.push_back(0xC0);
        for (int slot = 1; slot < 8; ++slot) {
            data.insert(data.end(), {250, 0, 250});
            appendFloat(data, 0);
            data.push_back(0);
        }
        break;
    case 13: {
        // `packAsciiFixed` is dereferenced without a check; both strings here are no longer than
        // their fixed widths.
        const auto tag = packAsciiFixed(d.tag, 8);
        const auto descriptor = packAsciiFixed("VELA-SIM DEVICE", 16);
        data.assign(tag->begin(), tag->end());
        data.insert(data.end(), descriptor->begin(), descriptor->end());
        data.insert(data.end(), {1, 1, 124});
        break;
    }
    // Any other command gives no data, so `misplacedBytes` expects 0 at every data byte it maps.
    default:
        break;
    }
    return data;
}

int channelNumber(const RegisterMapValue& value) {
    // Only the last character counts, so "Channel 2" gives 2 and an empty channel gives 0; a
    // two-digit channel would read as its last digit.
    return value.channel.empty() ? 0 : value.channel.back() - '0';
}

// The value's bytes in HART's order, gathered from the registers as its byte order names
// them ("ABCD", "CDAB", "-A BC D-", "high byte", "in order").
Bytes valueBytes(const RegisterMapValue& value, const Memory& memory) {
    // Single bytes and texts longer than 4 bytes are read in order from the value's byte address.
    // Values of 2 to 4 bytes walk the byte order from the high byte of `firstRegister`. For a
    // float at odd address 1201, "-A BC D-" skips byte 1200, takes A to D from 1201 to 1204 and
    // skips 1205. "CDAB" from register r gives C=2r, D=2r+1, A=2r+2, B=2r+3.
    Bytes bytes(static_cast<std::size_t>(value.length), 0);
    const auto at = [&memory](int address) { return memory[static_cast<std::size_t>(address)]; };
    if (value.length == 1 || value.length > 4) {
        for (int i = 0; i < value.length; ++i)
            bytes[static_cast<std::size_t>(i)] = at(value.address + i);
        return bytes;
    }
    int address = value.firstRegister * 2;
    for (const char c : value.byteOrder) {
        // A space only separates registers in the text and takes no byte.
        if (c == ' ')
            continue;
        // A letter indexes the result (A is 0, D is 3); a dash spends a memory byte without
        // storing it.
        if (c != '-')
            bytes[static_cast<std::size_t>(c - 'A')] = at(address);
        ++address;
    }
    return bytes;
}

// Every receive byte the map gives a use holds what one of its uses puts there: the device's
// reply byte, or for the status segment 00 00 (heard, success). Answers the bytes that do not.
std::vector<std::string> misplacedBytes(const RegisterMap& map, const Memory& memory) {
    // Each row is one register with a high side (`highAddress`) and a low side, and several values
    // may share one byte. A byte passes when any of its uses expects what memory holds. The
    // message names only the row's first use.
    std::vector<std::string> wrong;
    for (const RegisterMapRow& row : map.registers)
        for (std::size_t side = 0; side < 2; ++side) {
            const int address = row.highAddress + static_cast<int>(side);
            // The memory read back holds only the 3000 receive bytes, so uses at send-memory
            // addresses are not checked.
            if (row.bytes[side].empty() || address >= 3000)
                continue;
            bool held = false;
            for (const RegisterByteUse& use : row.bytes[side]) {
                const RegisterMapValue& value = map.values[use.value];
                const auto n = static_cast<std::size_t>(use.byte);
                std::uint8_t expected = 0;
                // Non-data uses, such as the status segment, expect 0. A data byte past the
                // reply's end also expects 0.
                if (value.bytes == RegisterMapValue::Bytes::Data) {
                    const Bytes data =
                        replyData(deviceFor(channelNumber(value), static_cast<int>(value.nodeAddress)),
                                  value.commandNumber);
                    expected = n < data.size() ? data[n] : 0;
                }
                held = held || memory[static_cast<std::size_t>(address)] == expected;
            }
            if (!held)
                wrong.push_back("memory " + std::to_string(address) + " holds " +
                                std::to_string(memory[static_cast<std::size_t>(address)]) + ", used by " +
                                byteUseText(map, row.bytes[side].front()));
        }
    return wrong;
}

// `unique_ptr` calls this only for a non-null context, so the test's `ASSERT_TRUE(client)` can run
// before anything is freed.
struct ContextFree {
    void operator()(modbus_t* context) const {
        modbus_close(context);
        modbus_free(context);
    }
};
using Context = std::unique_ptr<modbus_t, ContextFree>;

// The receive memory as the PLC reads it: registers 0-1499, at most 125 per request.
std::optional<Memory> readReceiveMemory(modbus_t* context) {
    // The receive memory is read in 12 requests of 125 registers, the largest count a Modbus
    // register read allows. Register r is stored as memory[2r] (high byte) and memory[2r+1] (low
    // byte). Any short or failed read drops the whole image and leaves libmodbus's errno for the
    // caller.
    Memory memory{};
    for (int first = 0; first < 1500; first += 125) {
        std::uint16_t registers[125];
        if (modbus_read_registers(context, first, 125, registers) != 125)
            return std::nullopt;
        for (int i = 0; i < 125; ++i) {
            memory[static_cast<std::size_t>(2 * (first + i))] = static_cast<std::uint8_t>(registers[i] >> 8);
            memory[static_cast<std::size_t>(2 * (first + i) + 1)] =
                static_cast<std::uint8_t>(registers[i] & 0xFF);
        }
    }
    return memory;
}

// `offset` and `length` pick bytes of the command's reply. `address` is the receive-memory byte
// where they go, and `swap` is passed through to the segment record.
struct Segment {
    int offset, length, address;
    bool swap;
};

void makeAdvanced(COrlaCommand& command, std::span<const Segment> segments) {
    command.itemAt(ConfigurationMode)->setValue("Advanced");
    for (std::size_t i = 0; i < segments.size(); ++i) {
        COrlaItem* record = command.segmentRecord(i);
        record->setSegmentEnabled(true);
        record->setSegmentSwap(segments[i].swap);
        record->setSegmentAddress(decimalText(segments[i].address));
        record->setSegmentOffset(decimalText(segments[i].offset));
        record->setSegmentLength(decimalText(segments[i].length));
        // The first record carries the number of segments and the others get "0", so the segments
        // must be passed in the order they are numbered.
        record->setSegmentEnableCount(i == 0 ? decimalText(static_cast<int>(segments.size())) : "0");
    }
}

LinkSettings tcpSettings(const test::SimProcess& sim) {
    LinkSettings settings;
    settings.host = "127.0.0.1";
    // Both ports come from the values the simulator announces, so several simulators can run
    // without fixed ports.
    settings.configurationPort = static_cast<std::uint16_t>(std::stoi(sim.value("tcp")));
    settings.managementPort = static_cast<std::uint16_t>(std::stoi(sim.value("mgmt")));
    settings.exchangePauseMs = 0; // the simulator needs no pause between connections
    return settings;
}

// The commands whose values the table checks, added to the template's first device.
struct ValueCommands {
    const COrlaCommand* basicPv = nullptr;      // command 1, Basic, receive data at an odd address
    const COrlaCommand* basicCurrent = nullptr; // command 2, Basic, its floats straddling registers
    const COrlaCommand* tag = nullptr;          // command 13, Basic
    const COrlaCommand* advanced = nullptr;     // command 3, Advanced: status, unit, PV, swapped SV
};

// The commands go onto the first node of channel 0, or onto a new node if the channel has none.
// The start addresses fix the byte orders the table expects. Command 1 at 1101 puts the unit in
// the low byte of register 550 and the PV in 551-552 (ABCD). Command 2 at 1201 spreads each float
// over three registers ("-A BC D-").
ValueCommands addValueCommands(CProductTarn& product) {
    ObjectRegistries& registries = product.registries();
    CHartbus& channel = *product.channel(0);
    COrlaNode* node = channel.currentNodes().size() > 0 ? channel.currentNodes().at(0) : channel.addNode();
    const auto basic = [&](int number, int start, int length) {
        COrlaCommand* command = node->addHartCommand(registries, static_cast<std::uint8_t>(number));
        command->setItemInt(ReceiveMemoryStart, start);
        command->setItemInt(ReceiveLengthBytes, length);
        return command;
    };
    ValueCommands commands;
    commands.basicPv = basic(1, 1101, 5);
    commands.basicCurrent = basic(2, 1201, 8);
    commands.tag = basic(13, 1300, 21);
    COrlaCommand* advanced = node->addHartCommand(registries, 3);
    // The status (2 bytes) goes to 1400, register 700 ("AB"); the unit to the high byte of 701;
    // the PV to 702-703; and the swapped SV to 704-705, which the table reads as "CDAB".
    const Segment segments[] = {
        {63, 2, 1400, false}, {4, 1, 1402, false}, {5, 4, 1404, false}, {10, 4, 1408, true}};
    makeAdvanced(*advanced, segments);
    commands.advanced = advanced;
    // Renumbering runs once, after all four commands are added.
    channel.renumberChannelCommands();
    return commands;
}

// `name` also gives the simulator's `--model` argument and the test's name suffix. `maximal` swaps
// the template for the filled maximal project.
struct Case {
    const char* name;
    GatewayModel model;
    bool maximal;
};

class SimGateway : public testing::TestWithParam<Case> {};

TEST_P(SimGateway, ModbusReadsTheDevicesValuesWhereTheRegisterMapSays) {
    const Case& c = GetParam();
    // Only the RTU model goes over a pseudo-terminal; the others use TCP.
    const bool serial = c.model == GatewayModel::Vela3hRtu;
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    // The maximal project is built directly and gets no value commands, so it is checked only byte
    // by byte.
    if (c.maximal) {
        product.build(c.model);
        test::fillMaximalProject(product);
    } else {
        startProduct(state, product, c.model);
        ASSERT_TRUE(
            loadModelTemplate(product, state, prompt,
                              std::string(KORVAN_BIN_DIR) + "/" + std::string(modelName(c.model)) + ".ini"));
    }
    const ValueCommands commands = c.maximal ? ValueCommands{} : addValueCommands(product);
    // Slave address 17 must match the `modbus_set_slave` below. The TCP cases leave the gateway's
    // own address at 127.0.0.1.
    if (serial)
        product.networkBus().slaveItems().at(slave_item::SlaveAddress)->setValue("17");
    else
        product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");

    test::TempDir dir;
    // Every case name starts with its 11-character model name, e.g. "vela-3h-tcp template" becomes
    // "vela-3h-tcp". Each channel the model has gets devices at addresses 0 to 15.
    std::vector<std::string> arguments{"--model",   std::string(c.name).substr(0, 11),
                                       "--devices", writeDevices(dir, channelTotal(c.model)),
                                       "--speed",   "1000"};
    // With `--pty` the simulator announces two terminals: "pty" for the configuration link and
    // "modbus-pty" for the PLC side.
    if (serial)
        arguments.push_back("--pty");
    test::SimProcess sim(arguments);
    ASSERT_TRUE(sim.ready());
    std::unique_ptr<GatewayLink> link;
    if (serial) {
        auto serialLink = std::make_unique<SerialGatewayLink>(sim.value("pty"));
        ASSERT_EQ(serialLink->open(), ResultCode::Success);
        link = std::move(serialLink);
    } else {
        link = std::make_unique<TcpGatewayLink>(tcpSettings(sim));
    }
    prompt.answerNext(Answer::No); // no remote reset
    // The download must succeed before any register is read, because it sets the polling that
    // fills receive memory.
    ConfigurationDownload download(product, *link, prompt);
    ASSERT_EQ(download.downloadAll().code, ResultCode::Success);
    link->close();

    // The RTU client talks at 19200 8N1 on the second terminal. The TCP client uses the same port
    // as the configuration link.
    const Context client(serial ? modbus_new_rtu(sim.value("modbus-pty").c_str(), 19200, 'N', 8, 1)
                                : modbus_new_tcp("127.0.0.1", std::stoi(sim.value("tcp"))));
    ASSERT_TRUE(client);
    // A two-second timeout turns an unanswered request into a failed read instead of a hang.
    modbus_set_response_timeout(client.get(), 2, 0);
    modbus_set_slave(client.get(), serial ? 17 : 1);
    ASSERT_EQ(modbus_connect(client.get()), 0);

    // The channels poll in simulated time: read until every used byte holds its value, for
    // at most ten seconds.
    const RegisterMap map = buildRegisterMap(product);
    // `wrong` starts non-empty so the loop reads at least once. The failure message's `front()` is
    // streamed only when the check fails, and then the vector has an element.
    std::optional<Memory> memory;
    std::vector<std::string> wrong{"nothing read"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!wrong.empty() && std::chrono::steady_clock::now() < deadline) {
        memory = readReceiveMemory(client.get());
        // On a failed read, `errno` still holds libmodbus's code when the message is formatted.
        ASSERT_TRUE(memory) << modbus_strerror(errno);
        wrong = misplacedBytes(map, *memory);
        if (!wrong.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " bytes, the first: " << wrong.front();
    // The maximal case has no `ValueCommands`, so the decoding table below would have nothing to
    // look up.
    if (c.maximal)
        return;

    // The values a PLC programmer reads, decoded as the map's type and byte order say.
    const struct {
        const COrlaCommand* command;
        std::string field;
        std::string byteOrder;
        std::string expected;
    } rows[] = {
        {commands.basicPv, "Primary Variable Units", "low byte", "32"},
        {commands.basicPv, "Primary Variable", "ABCD", "23.500000"},
        {commands.basicCurrent, "Primary Variable Loop Current", "-A BC D-", "12.000000"},
        {commands.basicCurrent, "Primary Variable Percent of Range", "-A BC D-", "50.000000"},
        {commands.tag, "Tag", "in order", "TT-101  "},
        {commands.advanced, "Command Status", "AB", "00 00"},
        {commands.advanced, "Primary Variable Units Code", "high byte", "32"},
        {commands.advanced, "Primary Variable", "ABCD", "23.500000"},
        {commands.advanced, "Secondary Variable", "CDAB", "1.250000"},
    };
    // Each row finds the map's value by command pointer and field name. It checks the byte order
    // the map chose, then decodes the bytes that order gathers from memory.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field + " of " + row.command->commandName());
        const auto found =
            std::find_if(map.values.begin(), map.values.end(), [&row](const RegisterMapValue& v) {
                return v.command == row.command && v.field == row.field;
            });
        ASSERT_NE(found, map.values.end());
        EXPECT_EQ(found->byteOrder, row.byteOrder);
        const Bytes bytes = valueBytes(*found, *memory);
        std::string decoded;
        // Floats print with six decimals, as the table's "23.500000" shows. Unit codes print as
        // the plain number. The packed tag unpacks to 8 characters, with "TT-101" padded by two
        // spaces. Status bytes print "00" when zero.
        if (found->dataType == "IEEE 754 float")
            decoded = fixedFloatText(floatFromBytes(bytes));
        else if (found->dataType == "unit code")
            decoded = std::to_string(bytes[0]);
        else if (found->dataType == "packed ASCII text")
            decoded = unpackAscii(bytes);
        else if (found->dataType == "command status")
            decoded = (bytes[0] == 0 ? "00" : std::to_string(bytes[0])) + " " +
                      (bytes[1] == 0 ? "00" : std::to_string(bytes[1]));
        else
            FAIL() << "type " << found->dataType;
        EXPECT_EQ(decoded, row.expected) << found->dataType;
    }
}

INSTANTIATE_TEST_SUITE_P(TemplatesAndMaximal, SimGateway,
                         testing::Values(Case{"vela-3h-tcp template", GatewayModel::Vela3hTcp, false},
                                         Case{"vela-1h-tcp template", GatewayModel::Vela1hTcp, false},
                                         Case{"vela-3h-rtu template", GatewayModel::Vela3hRtu, false},
                                         Case{"vela-3h-tcp maximal", GatewayModel::Vela3hTcp, true}),
                         [](const testing::TestParamInfo<Case>& param) {
                             // Non-alphanumerics become underscores, since test names allow only
                             // those, e.g. "vela-3h-tcp template" gives "vela_3h_tcp_template".
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

// A device that stays silent gets the status segment's "no reply" and keeps its data; a
// command's request data come from send memory as the PLC wrote them; Diagnose and Command IO
// data see what the polling saw.
TEST(SimGatewayPolling, SilentDevicesAndRequestDataAreHandledAsTheGatewayDoes) {
    // Channel 0 runs multi-drop with two nodes. The devices file covers addresses 0 and 1 of
    // channel 1, so only the first node's device is present.
    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
    CHartbus& channel = *product.channel(0);
    channel.setMode(MultiDropMode);
    channel.itemAt(channel_item::NetworkMode)->setValue("Multi-drop");
    COrlaNode* heard = channel.addNode();  // address 1, in the devices file
    COrlaNode* silent = channel.addNode(); // address 2, not in it
    COrlaCommand* variables = heard->addHartCommand(product.registries(), 9);
    // The 2 request bytes at send memory 3000 are register 1500, which the PLC writes below. The
    // 20 receive bytes keep only the start of command 9's reply.
    variables->setItemInt(SendMemoryStart, 3000);
    variables->setItemInt(SendLengthBytes, 2);
    variables->setItemInt(ReceiveMemoryStart, 100);
    variables->setItemInt(ReceiveLengthBytes, 20);
    // The silent command puts its status at 200-201, the unit at 202 and the float at 204-207;
    // byte 203 is left unused.
    const Segment segments[] = {{63, 2, 200, false}, {0, 1, 202, false}, {1, 4, 204, false}};
    makeAdvanced(*silent->addHartCommand(product.registries(), 1), segments);
    channel.renumberChannelCommands();

    test::TempDir dir;
    test::SimProcess sim({"--model", "vela-3h-tcp", "--devices", writeDevices(dir, 1, 1), "--speed", "100"});
    ASSERT_TRUE(sim.ready());
    TcpGatewayLink link(tcpSettings(sim));
    test::ScriptedPrompt prompt;
    ASSERT_EQ(ConfigurationDownload(product, link, prompt).downloadAll().code, ResultCode::Success);
    const Context client(modbus_new_tcp("127.0.0.1", std::stoi(sim.value("tcp"))));
    modbus_set_response_timeout(client.get(), 2, 0);
    ASSERT_EQ(modbus_connect(client.get()), 0);
    // The PLC asks for device variables 1 and 0 (the secondary, then the primary variable).
    ASSERT_EQ(modbus_write_register(client.get(), 1500, 0x0100), 1);

    // The 20 expected bytes are the first two slots of a command 9 reply for device 1 (SV -101
    // with unit 12, then PV 101 with unit 33), cut after the third slot's first three bytes.
    const Device device = deviceFor(1, 1);
    Bytes expected{0, 1, 0, static_cast<std::uint8_t>(device.svUnit)};
    appendFloat(expected, device.sv);
    expected.insert(expected.end(), {0xC0, 0, 0, static_cast<std::uint8_t>(device.pvUnit)});
    appendFloat(expected, device.pv);
    expected.insert(expected.end(), {0xC0, 250, 0, 250});
    // 0x80 in the status's first byte is the "no reply" this test's header describes. The data
    // bytes stay 0, as nothing ever arrives for them.
    const Bytes silentBytes{0x80, 0x00, 0, 0, 0, 0, 0, 0};
    std::optional<Memory> memory;
    // Both windows must match in the same read. `memory` starts empty, so the first check always
    // fails and at least one read happens.
    const auto matches = [&] {
        return memory && Bytes(memory->begin() + 100, memory->begin() + 120) == expected &&
               Bytes(memory->begin() + 200, memory->begin() + 208) == silentBytes;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!matches() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        memory = readReceiveMemory(client.get());
    }
    ASSERT_TRUE(memory);
    EXPECT_EQ(Bytes(memory->begin() + 100, memory->begin() + 120), expected);
    EXPECT_EQ(Bytes(memory->begin() + 200, memory->begin() + 208), silentBytes);

    // Diagnose finds a command's status by its sequence number, which an upload would set.
    variables->setLookupKey(0);
    silent->commands().at(0)->setLookupKey(1);
    // Both readings go over the configuration link the download used, on channel 0.
    const DiagnoseReading heardStatus = readNodeStatus(link, 0, *heard, prompt);
    const DiagnoseReading silentStatus = readNodeStatus(link, 0, *silent, prompt);
    ASSERT_EQ(heardStatus.rows.size(), 1u);
    ASSERT_EQ(silentStatus.rows.size(), 1u);
    EXPECT_EQ(heardStatus.rows[0].value, "Response correct");
    EXPECT_EQ(silentStatus.rows[0].value, "No response");
    // The last argument is the lookup key set just above. The comparison skips the first two bytes
    // of the reply. The silent command's first byte holds the same 0x80 seen at memory 200.
    const auto heardData = readCommandData(link, 0, 0, prompt);
    const auto silentData = readCommandData(link, 0, 1, prompt);
    ASSERT_TRUE(heardData && silentData);
    EXPECT_EQ(Bytes(heardData->begin() + 2, heardData->begin() + 22), expected);
    EXPECT_EQ((*silentData)[0], 0x80);
}

// The template after PLC Layout: every float of command 3 sits in two whole registers in ABCD
// order, and a PLC reading those two registers with function code 3 gets the device's values.
TEST(SimGatewayPolling, AfterPlcLayoutTheTemplatesFloatsAreReadFromTwoRegistersEach) {
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    startProduct(state, product, GatewayModel::Vela1hTcp);
    ASSERT_TRUE(loadModelTemplate(product, state, prompt, std::string(KORVAN_BIN_DIR) + "/Vela-1H-TCP.ini"));
    product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
    // With ABCD word order, exactly one command is expected to be converted, and the map built
    // afterwards must carry no warnings. `front()` is streamed only when that check fails.
    const PlcLayoutReport report = plcLayout(product, {}, FloatWordOrder::Abcd, prompt);
    EXPECT_EQ(report.converted, 1);
    const RegisterMap map = buildRegisterMap(product);
    ASSERT_TRUE(map.warnings.empty()) << map.warnings.front();

    test::TempDir dir;
    // One device, at channel 1, address 0, gives `deviceFor(1, 0)`'s fixed values.
    test::SimProcess sim({"--model", "vela-1h-tcp", "--devices", writeDevices(dir, 1, 0), "--speed", "100"});
    ASSERT_TRUE(sim.ready());
    TcpGatewayLink link(tcpSettings(sim));
    prompt.answerNext(Answer::No); // no remote reset
    ASSERT_EQ(ConfigurationDownload(product, link, prompt).downloadAll().code, ResultCode::Success);
    const Context client(modbus_new_tcp("127.0.0.1", std::stoi(sim.value("tcp"))));
    modbus_set_response_timeout(client.get(), 2, 0);
    ASSERT_EQ(modbus_connect(client.get()), 0);

    const Device device = deviceFor(1, 0);
    // These are command 3's five floats; `replyData` sends 0 for the third and fourth variables.
    const std::map<std::string, float> expected{{"Primary Variable Loop Current", device.current},
                                                {"Primary Variable", device.pv},
                                                {"Secondary Variable", device.sv},
                                                {"Tertiary Variable", 0.0f},
                                                {"Quaternary Variable", 0.0f}};
    // The count must reach all five keys, so a float the layout left out also fails the test.
    std::size_t floats = 0;
    for (const RegisterMapValue& value : map.values) {
        if (value.dataType != "IEEE 754 float")
            continue;
        ++floats;
        SCOPED_TRACE(std::string(value.field));
        EXPECT_EQ(value.byteOrder, "ABCD");
        ASSERT_EQ(value.registerCount, 2);
        // A float whose byte address is twice its register starts on a high byte, so the two
        // registers hold it whole.
        ASSERT_EQ(value.address, 2 * value.firstRegister);
        const auto wanted = expected.find(std::string(value.field));
        ASSERT_NE(wanted, expected.end());
        std::optional<float> read;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each float is re-read through function code 3 until the polled value appears or ten
        // seconds pass. Each register's high byte comes before its low byte.
        while ((!read || *read != wanted->second) && std::chrono::steady_clock::now() < deadline) {
            std::uint16_t registers[2] = {};
            ASSERT_EQ(modbus_read_registers(client.get(), value.firstRegister, 2, registers), 2)
                << modbus_strerror(errno);
            const Bytes bytes{
                static_cast<std::uint8_t>(registers[0] >> 8), static_cast<std::uint8_t>(registers[0]),
                static_cast<std::uint8_t>(registers[1] >> 8), static_cast<std::uint8_t>(registers[1])};
            read = floatFromBytes(bytes);
            if (*read != wanted->second)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(read, wanted->second);
    }
    EXPECT_EQ(floats, expected.size());
}

// Without a devices file a device answers at every address the configuration polls, and its
// values move, so that the live views visibly update.
TEST(SimGatewayPolling, WithoutADevicesFileEveryPolledDeviceAnswersWithMovingValues) {
    // The map is built from the template as downloaded, with no layout change, and only the first
    // float "Primary Variable" is followed.
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    startProduct(state, product, GatewayModel::Vela1hTcp);
    ASSERT_TRUE(loadModelTemplate(product, state, prompt, std::string(KORVAN_BIN_DIR) + "/Vela-1H-TCP.ini"));
    product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
    const RegisterMap map = buildRegisterMap(product);
    const auto primary = std::find_if(map.values.begin(), map.values.end(), [](const RegisterMapValue& v) {
        return v.field == "Primary Variable" && v.dataType == "IEEE 754 float";
    });
    ASSERT_NE(primary, map.values.end());

    // Without `--devices` the simulator answers for every polled address.
    test::SimProcess sim({"--model", "vela-1h-tcp", "--speed", "100"});
    ASSERT_TRUE(sim.ready());
    TcpGatewayLink link(tcpSettings(sim));
    ASSERT_EQ(ConfigurationDownload(product, link, prompt).downloadAll().code, ResultCode::Success);
    const Context client(modbus_new_tcp("127.0.0.1", std::stoi(sim.value("tcp"))));
    modbus_set_response_timeout(client.get(), 2, 0);
    ASSERT_EQ(modbus_connect(client.get()), 0);
    std::set<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop samples until three different readings appear. A zero is skipped because receive
    // memory reads 0 before the first poll lands. Readings compare as six-decimal text, so changes
    // smaller than that count as the same value.
    while (seen.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        const auto memory = readReceiveMemory(client.get());
        ASSERT_TRUE(memory);
        const float value = floatFromBytes(valueBytes(*primary, *memory));
        if (value != 0)
            seen.insert(fixedFloatText(value));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(seen.size(), 3u) << "the primary variable took fewer than three values";
}

} // namespace
} // namespace korvan
