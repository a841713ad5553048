// korvanctl modbus-read against vela-sim on loopback: the registers a PLC reads, decoded
// through the project's register map.
#include "ProgramRun.h"
#include "SimProcess.h"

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

TEST(CliModbusRead, PrintsOneTableOfTheDecodedValuesPerScan) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    const auto read = runKorvanctl(join({"modbus-read", tcpTemplate}, sim.tcpLink()));
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_EQ(read.err, "");
    const auto lines = linesOf(read.out);
    ASSERT_GE(lines.size(), 3u) << read.out;
    EXPECT_TRUE(std::regex_match(lines[0],
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  1 request, 0 failed)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("Tag +Registers +Type +Value +Unit +Age ms +Quality")))
        << lines[1];
    // The template's command 3: four floats and their unit codes, every one read.
    EXPECT_EQ(lines.size(), 2u + 9u) << read.out;
    for (std::size_t i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_search(lines[i], std::regex(R"( \d+ +read$)"))) << lines[i];
    EXPECT_TRUE(contains(read.out, "Channel1 N0 C3 Primary Variable  ")) << read.out;
}

TEST(CliModbusRead, WritesCsvRowsWithTheTimeOfEachScan) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    const auto read = runKorvanctl(
        join({"modbus-read", tcpTemplate, "--csv", "--count", "3", "--interval", "20"}, sim.tcpLink()));
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    const auto lines = linesOf(read.out);
    ASSERT_EQ(lines.size(), 1u + 3u * 9u) << read.out;
    EXPECT_EQ(lines[0], "Time,Tag,Registers,Type,Value,Unit,Age ms,Quality");
    std::set<std::string> times;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(
            lines[i], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3},Channel1 N0 C3 .*,read)")))
            << lines[i];
        times.insert(lines[i].substr(0, 23));
    }
    EXPECT_EQ(times.size(), 3u) << "one time stamp per scan";
}

TEST(CliModbusRead, ASilentGatewayExits21AndTheCommandLineIsChecked) {
    SimProcess sim({"--model", "vela-3h-tcp", "--silent-from", "1"});
    ASSERT_TRUE(sim.ready());
    const auto silent = runKorvanctl(join({"modbus-read", tcpTemplate}, sim.tcpLink()));
    EXPECT_EQ(silent.exitStatus, 21) << silent.err;
    EXPECT_TRUE(contains(silent.err, "korvanctl: reading registers 0-11 from 127.0.0.1:" + sim.value("tcp")))
        << silent.err;
    EXPECT_TRUE(contains(silent.out, "time-out")) << silent.out;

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
        EXPECT_EQ(result.exitStatus, 64) << c.reason;
        EXPECT_TRUE(contains(result.err, c.reason)) << result.err;
    }
}

} // namespace
} // namespace korvan
