// korvanctl modbus-read against vela-sim on loopback: the registers a PLC reads, decoded
// through the project's register map.
#include "ProgramRun.h"
#include "SimProcess.h"
#include "app/AppState.h"
#include "app/StartSequence.h"
#include "base/Decimal.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "projectfile/ProjectFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace korvan {
namespace {

using test::join;
using test::runKorvanctl;
using test::SimProcess;

const std::string tcpTemplate = std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line.size() > 0 && line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One scan in the default table format. The template is trusted, so its map is used as it stands
// and no map warning is expected.
TEST(CliModbusRead, PrintsOneTableOfTheDecodedValuesPerScan) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    // The simulator holds a configuration of its own: the template's map is vouched for.
    const auto read = runKorvanctl(join({"modbus-read", tcpTemplate, "--trust-project"}, sim.tcpLink()));
    // A failed run prints its standard error, so the cause shows beside the status.
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    // With --trust-project the map is not compared with the gateway's, so standard error must stay
    // empty.
    EXPECT_EQ(read.err, "");
    const auto lines = linesOf(read.out);
    // At least the scan header, the column header and one value row.
    ASSERT_GE(lines.size(), 3u) << read.out;
    // The first line is the scan header: a time stamp to the millisecond, then that scan's request
    // count and failure count.
    EXPECT_TRUE(std::regex_match(lines[0],
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  1 request, 0 failed)")))
        << lines[0];
    // The column header; runs of spaces between the names allow for the padding of the columns.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("Tag +Registers +Type +Value +Unit +Since Read ms +Worst Data Age ms +Quality")))
        << lines[1];
    // The template's command 3: four floats and their unit codes, every one read.
    EXPECT_EQ(lines.size(), 2u + 9u) << read.out;
    // The time since the read, then the worst age from the channel's poll budget.
    for (std::size_t i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_search(lines[i], std::regex(R"( \d+ +\d+ +read$)"))) << lines[i];
    // The two spaces after the name show that the tag column is padded, so this checks the layout
    // as well as the row.
    EXPECT_TRUE(contains(read.out, "Channel1 N0 C3 Primary Variable  ")) << read.out;
}

TEST(CliModbusRead, WritesCsvRowsWithTheTimeOfEachScan) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    // Three scans 20 ms apart, written as CSV.
    const auto read = runKorvanctl(
        join({"modbus-read", tcpTemplate, "--csv", "--count", "3", "--interval", "20", "--trust-project"},
             sim.tcpLink()));
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    const auto lines = linesOf(read.out);
    // One header line, then nine rows for each of the three scans: 1 + 3 × 9 = 28 lines.
    ASSERT_EQ(lines.size(), 1u + 3u * 9u) << read.out;
    EXPECT_EQ(lines[0], "Time,Tag,Registers,Type,Value,Unit,Since Read ms,Worst Data Age ms,Quality");
    std::set<std::string> times;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(
            lines[i], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3},Channel1 N0 C3 .*,read)")))
            << lines[i];
        // The first 23 characters are the stamp "YYYY-MM-DD HH:MM:SS.mmm": 10 for the date, one
        // space, and 12 for the time.
        times.insert(lines[i].substr(0, 23));
    }
    // Exactly three distinct stamps over 27 rows means the nine rows of a scan share one time, and
    // each of the three scans, 20 ms apart, has its own.
    EXPECT_EQ(times.size(), 3u) << "one time stamp per scan";
}

TEST(CliModbusRead, WritesOneJsonDocumentOfEveryScan) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    const auto read = runKorvanctl(
        join({"modbus-read", tcpTemplate, "--json", "--count", "2", "--interval", "20", "--trust-project"},
             sim.tcpLink()));
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    // The framing is compared exactly. An array of rows opens the object, and an empty warnings
    // array closes it, since the template is trusted.
    ASSERT_TRUE(read.out.starts_with("{\n  \"rows\": [")) << read.out;
    EXPECT_TRUE(read.out.ends_with("\n  ],\n  \"warnings\": [\n  ]\n}\n")) << read.out;
    // Two scans of nine values; both ages are numbers, the worst one the channel's round.
    const std::regex row(R"(\{"Time": "[^"]+", "Tag": "Channel1 N0 C3 [^"]+", .*"Since Read ms": \d+, )"
                         R"("Worst Data Age ms": (\d+), "Quality": "read"\})");
    std::size_t rows = 0;
    for (const std::string& line : linesOf(read.out)) {
        std::smatch match;
        // Lines of the framing do not match the row pattern and are skipped, so only value rows
        // are counted.
        if (!std::regex_search(line, match, row))
            continue;
        ++rows;
        // The captured worst data age must be a positive number of milliseconds.
        EXPECT_GT(std::stol(match[1].str()), 0) << line;
    }
    // Two scans of nine values: 18 rows.
    EXPECT_EQ(rows, 2u * 9u) << read.out;
    // Asking for both output formats is a usage error, exit 64, with the reason on standard error.
    const auto both = runKorvanctl(join({"modbus-read", tcpTemplate, "--json", "--csv"}, sim.tcpLink()));
    EXPECT_EQ(both.exitStatus, 64);
    EXPECT_TRUE(contains(both.err, "--json and --csv exclude each other")) << both.err;
}

TEST(CliModbusRead, ASilentGatewayExits22AndTheCommandLineIsChecked) {
    // The simulator is started with --silent-from 1, so the register read that follows gets no
    // answer.
    SimProcess sim({"--model", "vela-3h-tcp", "--silent-from", "1"});
    ASSERT_TRUE(sim.ready());
    const auto silent = runKorvanctl(join({"modbus-read", tcpTemplate}, sim.tcpLink()));
    // A failed read exits 22, apart from the usage status 64 of the cases below.
    EXPECT_EQ(silent.exitStatus, 22) << silent.err;
    // The message names the register span that was read and the simulator's loopback TCP port.
    EXPECT_TRUE(contains(silent.err, "korvanctl: reading registers 0-11 from 127.0.0.1:" + sim.value("tcp")))
        << silent.err;
    // The time-out is reported on standard output as well.
    EXPECT_TRUE(contains(silent.out, "time-out")) << silent.out;

    // Command lines that must be refused as usage errors. The cases are: no link at all, --serial
    // for a model reached over Ethernet, a --count of 0 (which counts as not a number, so a count
    // must be positive), and a --interval that is not numeric.
    const struct {
        std::vector<std::string> words;
        const char* reason;
    } usage[] = {
        {{"modbus-read", tcpTemplate}, "'modbus-read' needs --gateway HOST[:PORT] or --serial DEVICE"},
        {{"modbus-read", tcpTemplate, "--serial", "/dev/null"}, "is reached over Ethernet, not --serial"},
        {{"modbus-read", tcpTemplate, "--gateway", "127.0.0.1:1", "--count", "0"},
         "'0' is not a number for --count"},
        {{"modbus-read", tcpTemplate, "--gateway", "127.0.0.1:1", "--interval", "x"}, "'x' is not a number"},
    };
    for (const auto& c : usage) {
        const auto result = runKorvanctl(c.words);
        // Every case exits 64, and its reason must appear in standard error.
        EXPECT_EQ(result.exitStatus, 64) << c.reason;
        EXPECT_TRUE(contains(result.err, c.reason)) << result.err;
    }
}

// The template with values of every kind added to its first device: command 1 (unit code and a
// float on a register boundary), command 13 (packed ASCII tag and a date) and command 3 in
// Advanced (the status segment, and the secondary variable with register swap).
std::string valueProject(const test::TempDir& dir, GatewayModel model) {
    using namespace command_item;
    // Builds the project in this process: the model's start state, then its template, then the
    // extra commands, then a save. A failed template load or save returns an empty path, which
    // every caller asserts against.
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    // The product must be started for the model before its template can be loaded into it.
    startProduct(state, product, model);
    if (!loadModelTemplate(product, state, prompt,
                           std::string(KORVAN_BIN_DIR) + "/" + std::string(modelName(model)) + ".ini"))
        return {};
    // The first channel and its first node; at(0) throws if the template has no node.
    CHartbus& channel = *product.channel(0);
    COrlaNode* node = channel.currentNodes().at(0);
    // Adds a command by number to the node and sets its receive memory start and its receive
    // length in bytes.
    const auto basic = [&](int number, int start, int length) {
        COrlaCommand* command = node->addHartCommand(product.registries(), static_cast<std::uint8_t>(number));
        command->setItemInt(ReceiveMemoryStart, start);
        command->setItemInt(ReceiveLengthBytes, length);
    };
    // Command 1 at byte 1101, 5 bytes long. The expected rows put its unit code at register 550
    // and its float at 551-552. So byte 1101 is the second half of register 550, and the float
    // starts on the register boundary at byte 1102.
    basic(1, 1101, 5);
    // Command 13 at byte 1300, 21 bytes long. The expected rows put its tag at registers 650-652
    // and its date code at 659-660, which is bytes 1318-1320, the last three of the 21.
    basic(13, 1300, 21);
    // A second command 3, switched to Advanced so that its response is copied out in segments.
    COrlaCommand* advanced = node->addHartCommand(product.registries(), 3);
    advanced->itemAt(ConfigurationMode)->setValue("Advanced");
    const struct {
        int offset, length, address;
        bool swap;
    } segments[] = {{63, 2, 1400, false}, {9, 1, 1402, false}, {10, 4, 1404, true}};
    for (std::size_t i = 0; i < std::size(segments); ++i) {
        COrlaItem* record = advanced->segmentRecord(i);
        record->setSegmentEnabled(true);
        record->setSegmentSwap(segments[i].swap);
        record->setSegmentAddress(decimalText(segments[i].address));
        record->setSegmentOffset(decimalText(segments[i].offset));
        record->setSegmentLength(decimalText(segments[i].length));
        // Only the first record carries the enable count, here 3, the number of segments; the
        // others carry "0".
        record->setSegmentEnableCount(i == 0 ? decimalText(static_cast<int>(std::size(segments))) : "0");
    }
    // The commands are renumbered after all three are added and before the project is saved.
    channel.renumberChannelCommands();
    // TCP models get the loopback address, where the simulator listens. The RTU model has no
    // Ethernet address set.
    if (isTcpModel(model))
        product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
    const std::string path = dir.file("values.xml");
    // An empty path tells the caller that the save failed.
    return saveToFile(product, path).ok ? path : std::string();
}

// Writes the simulator's device list: one device on channel 1 at address 0. The expected rows
// below quote its values: 23.5 with unit 32 as Degrees Celsius, 1.25 with unit 7 as bars, 12 as
// the loop current, and TT-101 as the tag.
std::string devicesFile(const test::TempDir& dir) {
    const std::string path = dir.file("devices.json");
    std::ofstream(path) << R"({"devices": [{"channel": 1, "address": 0, "tag": "TT-101", "manufacturer": 38,
        "pv": {"value": 23.5, "unit": 32}, "sv": {"value": 1.25, "unit": 7},
        "tv": {"value": 0.0, "unit": 32}, "qv": {"value": 0.0, "unit": 32},
        "current": 12.0, "percent": 50.0, "wave": {"amplitude": 0.0, "period_s": 60}}]})";
    return path;
}

// After a download the simulator polls its devices: every kind of value reaches korvanctl
// decoded, at the registers the map names, on Modbus TCP and on Modbus RTU.
TEST(CliModbusRead, ShowsTheDevicesValuesDecodedForEveryModel) {
    for (const GatewayModel model :
         {GatewayModel::Vela1hTcp, GatewayModel::Vela3hTcp, GatewayModel::Vela3hRtu}) {
        const std::string name(modelName(model));
        SCOPED_TRACE(name);
        // Only the RTU model is reached over pseudo-terminals; the TCP models use the simulator's
        // TCP port.
        const bool serial = model == GatewayModel::Vela3hRtu;
        test::TempDir dir;
        const std::string project = valueProject(dir, model);
        ASSERT_FALSE(project.empty());
        std::vector<std::string> simArguments{"--model",        name,      "--devices",
                                              devicesFile(dir), "--speed", "1000"};
        // With --pty the simulator gives two serial devices: "pty" for configuration and
        // "modbus-pty" for the Modbus line.
        if (serial)
            simArguments.push_back("--pty");
        SimProcess sim(simArguments);
        ASSERT_TRUE(sim.ready());
        const std::vector<std::string> configurationLink =
            serial ? std::vector<std::string>{"--serial", sim.value("pty")} : sim.tcpLink();
        // The download comes first, so that the gateway polls the device with this project's map.
        const auto download = runKorvanctl(join({"download", project, "--no-reset"}, configurationLink));
        ASSERT_EQ(download.exitStatus, 0) << download.err;

        const std::vector<std::string> modbusLink =
            serial ? std::vector<std::string>{"--serial", sim.value("modbus-pty")}
                   : std::vector<std::string>{"--gateway", "127.0.0.1:" + sim.value("tcp")};
        // With --csv the Time column comes first, so each expected row is searched for after a
        // comma, which anchors it at the Tag column.
        const std::vector<std::string> expected{
            // tag, registers, type, value, unit
            "Channel1 N0 C3 Primary Variable Loop Current,0-1,IEEE 754 float,12,,",
            "Channel1 N0 C3 Primary Variable,2-4,IEEE 754 float,23.5,Degrees Celsius,",
            "Channel1 N0 C1 Primary Variable Units,550,unit code,32,Degrees Celsius,",
            "Channel1 N0 C1 Primary Variable,551-552,IEEE 754 float,23.5,Degrees Celsius,",
            "Channel1 N0 C13 Tag,650-652,packed ASCII text,TT-101,,",
            "Channel1 N0 C13 Date Code,659-660,date,01-01-2024,,",
            "Channel1 N0 C3 Command Status,700,command status,\"NoErr, sSuccess\",,",
            "Channel1 N0 C3 Secondary Variable Units Code,701,unit code,7,bars,",
            "Channel1 N0 C3 Secondary Variable,702-703,IEEE 754 float,1.25,bars,",
        };
        // The channels poll in simulated time: scans until every value is there, ten at most.
        std::string out;
        // Starting with every row missing makes the loop read at least once. Each attempt rebuilds
        // the list, so only the last output is judged.
        std::vector<std::string> missing = expected;
        for (int attempt = 0; attempt < 10 && !missing.empty(); ++attempt) {
            const auto read = runKorvanctl(join({"modbus-read", project, "--csv"}, modbusLink));
            ASSERT_EQ(read.exitStatus, 0) << read.err;
            out = read.out;
            missing.clear();
            for (const std::string& row : expected)
                if (!contains(out, "," + row))
                    missing.push_back(row);
        }
        // gtest builds this message only when the expectation fails, so missing.front() is reached
        // only when missing holds a row.
        EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first: " << missing.front() << "\n"
                                     << out;
        // No row of the last scan may carry the time-out quality.
        EXPECT_FALSE(contains(out, ",time-out")) << out;
    }
}

// The registers are decoded with the map of what the gateway holds: a project it does not hold
// gets the warning on standard error and the gateway's map; one it holds gets neither.
TEST(CliModbusRead, DecodesWithTheGatewaysConfigurationAndSaysSo) {
    test::TempDir dir;
    const std::string held = valueProject(dir, GatewayModel::Vela3hTcp);
    ASSERT_FALSE(held.empty());
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    // After the download the gateway holds exactly this project's map.
    ASSERT_EQ(runKorvanctl(join({"download", held, "--no-reset"}, sim.tcpLink())).exitStatus, 0);

    // Reading with the project the gateway holds gives no warning.
    const auto same = runKorvanctl(join({"modbus-read", held}, sim.tcpLink()));
    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_EQ(same.err, "");

    // The template maps command 3 only; the gateway holds commands 1 and 13 besides.
    const auto other = runKorvanctl(join({"modbus-read", tcpTemplate}, sim.tcpLink()));
    EXPECT_EQ(other.exitStatus, 0) << other.err;
    // The warning is the whole of standard error: one line, with the number of differences in the
    // singular or the plural.
    EXPECT_TRUE(std::regex_search(other.err,
                                  std::regex("^korvanctl: The gateway holds another configuration: [0-9]+ "
                                             "differences? — values are decoded with the gateway's\n$")))
        << other.err;
    // The gateway's map is used, so its command 13 rows appear even though the template has none.
    EXPECT_TRUE(contains(other.out, "Channel1 N0 C13 Tag ")) << other.out;

    // --trust-project decodes with the template's own map and prints no warning, so no command 13
    // row appears.
    const auto trusted = runKorvanctl(join({"modbus-read", tcpTemplate, "--trust-project"}, sim.tcpLink()));
    EXPECT_EQ(trusted.err, "");
    EXPECT_FALSE(contains(trusted.out, "Channel1 N0 C13 Tag ")) << trusted.out;
}

// A Vela-3H-RTU's Modbus line is not its configuration port: the map cannot be checked, and
// korvanctl says so once, however many scans follow.
TEST(CliModbusRead, SaysOnceThatTheSerialModelsMapCouldNotBeChecked) {
    test::TempDir dir;
    const std::string project = valueProject(dir, GatewayModel::Vela3hRtu);
    ASSERT_FALSE(project.empty());
    SimProcess sim({"--model", "vela-3h-rtu", "--pty"});
    ASSERT_TRUE(sim.ready());
    const auto read = runKorvanctl(
        {"modbus-read", project, "--serial", sim.value("modbus-pty"), "--count", "2", "--interval", "10"});
    const std::string warning = "korvanctl: The map could not be checked: the gateway's configuration cannot "
                                "be read over this link — values are decoded with the project's\n";
    // The warning opens standard error.
    EXPECT_EQ(read.err.find(warning), 0u) << read.err;
    // Searching again from position 1 finds nothing, so the warning appears once for both scans.
    EXPECT_EQ(read.err.find(warning, 1), std::string::npos) << read.err;
}

} // namespace
} // namespace korvan
