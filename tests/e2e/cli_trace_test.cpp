/*
 * End-to-end tests that run korvanctl with --trace against a simulator process and check the
 * capture file it writes. checkTraces runs a list of commands against one simulator and uses the
 * simulator's growing frame log to find the frames each command sent. It checks those against the
 * captured frames going to the gateway, runs each captured packet through describeFrame, and
 * compares the result with what tshark prints using korvan.lua. The tshark comparisons happen only
 * when a tshark path was built in; tsharkPath returns empty otherwise. Other tests write a capture
 * directly from the worked frames, check how --trace refuses bad uses and unwritable destinations,
 * and check modbus-read's Modbus/TCP frames byte by byte.
 */
#include "ProgramRun.h"
#include "SimProcess.h"
#include "link/FrameDescription.h"
#include "link/TunnelFrame.h"
#include "os/CaptureFile.h"
#include "support/CaptureReading.h"
#include "support/TempDir.h"
#include "support/WorkedFrames.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace korvan {
namespace {

using test::join;
using test::runKorvanctl;
using test::SimProcess;
using Frames = std::vector<Bytes>;

// Folder of the built programs, fixed at compile time; korvan.lua and the model .ini files are
// taken from it.
const std::string binDir = KORVAN_BIN_DIR;

// The frames the simulator logged, in order: "port: XX XX ..." per line.
Frames loggedFrames(const std::string& path) {
    // One entry per log line, so a blank line still yields an empty frame; a log that cannot be
    // opened yields no frames.
    Frames frames;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        // Everything after the first ':' is parsed; with no ':' find gives npos and npos + 1 wraps
        // to 0, so the whole line is read.
        std::istringstream words(line.substr(line.find(':') + 1));
        Bytes bytes;
        unsigned value = 0;
        // std::hex stays set on the stream, so every word is read as hex; reading stops at the
        // first word that is not hex, e.g. "tcp: 43 01 FF" gives {0x43, 0x01, 0xFF}.
        while (words >> std::hex >> value)
            bytes.push_back(static_cast<std::uint8_t>(value));
        frames.push_back(bytes);
    }
    return frames;
}

// Serial packets carry no ports, so their direction comes from the received flag; IP packets count
// as going to the gateway when they are addressed to either gateway port.
bool toGateway(const test::CapturedPacket& packet, std::uint16_t configurationPort,
               std::uint16_t managementPort) {
    if (packet.kind == test::CapturedPacket::Kind::Serial)
        return !packet.received;
    return packet.destinationPort == configurationPort || packet.destinationPort == managementPort;
}

// The frames the capture shows going to the gateway, tunnel headers taken off as the
// simulator's log has them.
Frames sentFrames(const test::Capture& capture, std::uint16_t configurationPort,
                  std::uint16_t managementPort) {
    Frames frames;
    for (const test::CapturedPacket& packet : capture.packets) {
        // UDP packets are left out, so search traffic never appears among the frames compared with
        // the simulator's log.
        if (packet.payload.empty() || packet.kind == test::CapturedPacket::Kind::Udp ||
            !toGateway(packet, configurationPort, managementPort))
            continue;
        Bytes bytes = packet.payload;
        // Only configuration-port TCP payloads lose the first tunnelHeaderLength bytes;
        // management-port and serial payloads are compared whole.
        if (packet.kind == test::CapturedPacket::Kind::Tcp && packet.destinationPort == configurationPort)
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(tunnelHeaderLength));
        frames.push_back(bytes);
    }
    return frames;
}

// The core's description of every packet that carries bytes, in capture order, each answer
// described with the request sent before it on the same connection or line.
std::vector<std::string> coreDescriptions(const test::Capture& capture, std::uint16_t configurationPort,
                                          std::uint16_t managementPort, std::uint16_t searchPort) {
    std::vector<std::string> lines;
    // operator[] on a client seen for the first time inserts an empty request, so an answer with
    // no earlier request on its connection is described against empty bytes.
    std::map<std::uint32_t, Bytes> lastRequest; // per client port (0 for the serial line)
    for (const test::CapturedPacket& packet : capture.packets) {
        if (packet.payload.empty())
            continue;
        // A UDP packet is outgoing when it goes to the search port; every other kind is judged by
        // toGateway.
        const bool sent = packet.kind == test::CapturedPacket::Kind::Udp
                              ? packet.destinationPort == searchPort
                              : toGateway(packet, configurationPort, managementPort);
        FramePort port = FramePort::Serial;
        if (packet.kind == test::CapturedPacket::Kind::Udp)
            port = FramePort::Search;
        else if (packet.kind == test::CapturedPacket::Kind::Tcp)
            port = (sent ? packet.destinationPort : packet.sourcePort) == configurationPort
                       ? FramePort::Configuration
                       : FramePort::Management;
        // The client's own port tells connections apart: e.g. a request from 40001 and its answer
        // to 40001 share one lastRequest entry.
        const std::uint32_t client = packet.kind == test::CapturedPacket::Kind::Serial
                                         ? 0
                                         : (sent ? packet.sourcePort : packet.destinationPort);
        const FrameDescription description = describeFrame({port, sent, packet.payload, lastRequest[client]});
        // The request is stored only after it has been described, so a request is described with
        // the previous request on its connection, and the following answer with this one.
        if (sent)
            lastRequest[client] = packet.payload;
        lines.push_back(description.line());
    }
    return lines;
}

// An empty path means tshark was not configured at build time; callers skip or pass over the
// tshark checks then.
std::string tsharkPath() {
#ifdef KORVAN_TSHARK
    return KORVAN_TSHARK;
#else
    return {};
#endif
}

// What tshark with korvan.lua names each frame, one line per packet that has a name.
std::vector<std::string> tsharkDescriptions(const std::string& capture, std::string& errors) {
    // -n turns off name resolution, -X loads korvan.lua, and "-T fields -e korvan.line" prints
    // that one field per packet.
    const auto run = test::runProgram(tsharkPath(),
                                      {"-n", "-X", "lua_script:" + binDir + "/korvan.lua", "-r", capture,
                                       "-T", "fields", "-e", "korvan.line"},
                                      60);
    // tshark's own notice when run by root is no error of the dissector.
    std::istringstream err(run.err);
    // A non-zero exit is reported first, so the returned errors are empty only for a clean run.
    errors = run.exitStatus == 0 ? "" : "exit " + std::to_string(run.exitStatus) + "\n";
    // rfind(prefix, 0) == 0 is a prefix test; only lines starting with the root notice are
    // dropped.
    for (std::string line; std::getline(err, line);)
        if (line.rfind("Running as user", 0) != 0)
            errors += line + "\n";
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    std::string line;
    // tshark prints a line for every packet, empty where korvan.line is absent, so dropping empty
    // lines keeps just the named frames.
    while (std::getline(text, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// One korvanctl invocation for checkTraces and the exit status it must end with.
struct TracedCommand {
    std::vector<std::string> arguments;
    int exitStatus;
};

// Runs each command with --trace against one simulator and checks that every capture holds,
// in order, exactly the frames the simulator logged during that command, and that tshark
// with korvan.lua names each frame as the core does.
void checkTraces(SimProcess& sim, const std::string& logPath, const std::vector<TracedCommand>& commands,
                 bool serial) {
    // On a serial link the ports stay 0 and are not read from the simulator; serial packets are
    // classified by direction alone.
    const std::uint16_t configurationPort =
        serial ? 0 : static_cast<std::uint16_t>(std::stoi(sim.value("tcp")));
    const std::uint16_t managementPort =
        serial ? 0 : static_cast<std::uint16_t>(std::stoi(sim.value("mgmt")));
    const std::uint16_t searchPort = serial ? 0 : static_cast<std::uint16_t>(std::stoi(sim.value("udp")));
    const test::TempDir dir;
    // Number of log frames already credited to earlier commands. Because the log keeps growing on
    // one simulator, a command that takes it from 10 to 16 frames is compared with frames 10 to
    // 15.
    std::size_t logged = 0;
    int number = 0;
    for (const TracedCommand& command : commands) {
        // Each command gets its own capture, trace1.pcap, trace2.pcap and so on, in the one
        // temporary folder.
        const std::string capturePath = dir.file("trace" + std::to_string(++number) + ".pcap");
        const auto run = runKorvanctl(join({"--trace", capturePath}, command.arguments));
        // ASSERT returns from checkTraces, so a wrong exit status stops the commands after it as
        // well.
        ASSERT_EQ(run.exitStatus, command.exitStatus) << run.err;
        EXPECT_NE(run.err.find("frames written to " + capturePath), std::string::npos) << run.err;
        const test::Capture capture = test::readCapture(capturePath);
        ASSERT_EQ(capture.error, "");
        const Frames all = loggedFrames(logPath);
        const Frames expected(all.begin() + static_cast<std::ptrdiff_t>(logged), all.end());
        // Updated before the comparison, so a mismatch in one command does not shift the slice
        // used for the next.
        logged = all.size();
        EXPECT_EQ(sentFrames(capture, configurationPort, managementPort), expected)
            << command.arguments.back();

        const auto core = coreDescriptions(capture, configurationPort, managementPort, searchPort);
        // Every capture must yield some description, and none of them may hold '[', which marks a
        // flagged problem such as " [checksum ".
        EXPECT_FALSE(core.empty());
        for (const std::string& line : core)
            EXPECT_EQ(line.find('['), std::string::npos) << line;
        if (tsharkPath().empty())
            continue;
        std::string errors;
        EXPECT_EQ(tsharkDescriptions(capturePath, errors), core);
        EXPECT_EQ(errors, "");
    }
}

// The four commands share one simulator and its log, so their order sets which frames each capture
// is compared with; search reaches the simulator through --gateway and its UDP port rather than
// tcpLink.
TEST(CliTrace, DownloadUploadSearchAndDiagnoseOverTcp) {
    const test::TempDir dir;
    const std::string logPath = dir.file("sim.log");
    SimProcess sim({"--model", "vela-3h-tcp", "--log", logPath});
    ASSERT_TRUE(sim.ready());
    const auto link = sim.tcpLink();
    const std::vector<std::string> model{"--model", "vela-3h-tcp"};
    checkTraces(sim, logPath,
                {{join(join(model, link), {"download", binDir + "/Vela-3H-TCP.ini", "--reset"}), 0},
                 {join(join(model, link), {"upload", "-o", dir.file("up.xml")}), 0},
                 {join(model, {"--gateway", "127.0.0.1", "--search-port", sim.value("udp"), "search"}), 0},
                 {join(join(model, link), {"diagnose", "--channel", "1", "--node", "0"}), 0}},
                false);
}

// Download, upload, Diagnose and the scan over a pseudo-terminal: the pass-through frames too.
TEST(CliTrace, DownloadAndUploadOverAPseudoTerminal) {
    // The same check over the simulator's pseudo-terminal; true makes checkTraces skip the port
    // lookups.
    const test::TempDir dir;
    const std::string logPath = dir.file("sim.log");
    SimProcess sim({"--model", "vela-3h-rtu", "--pty", "--log", logPath});
    ASSERT_TRUE(sim.ready());
    const std::vector<std::string> link{"--model", "vela-3h-rtu", "--serial", sim.value("pty")};
    checkTraces(sim, logPath,
                {{join(link, {"download", binDir + "/Vela-3H-RTU.ini", "--reset"}), 0},
                 {join(link, {"upload", "-o", dir.file("up.xml")}), 0},
                 {join(link, {"diagnose", "--channel", "1"}), 0},
                 {join(link, {"scan", "--channel", "1"}), 0}},
                true);
}

TEST(CliTrace, AWrongChecksumIsFlaggedByTheCoreAndByTshark) {
    // --bad-checksum-at 3 has the simulator spoil one answer, and the download must end with exit
    // status 3.
    SimProcess sim({"--model", "vela-3h-tcp", "--bad-checksum-at", "3"});
    ASSERT_TRUE(sim.ready());
    const test::TempDir dir;
    const std::string capturePath = dir.file("bad.pcap");
    const auto run =
        runKorvanctl(join(join({"--trace", capturePath, "--model", "vela-3h-tcp"}, sim.tcpLink()),
                          {"download", binDir + "/Vela-3H-TCP.ini"}));
    EXPECT_EQ(run.exitStatus, 3) << run.err;
    const test::Capture capture = test::readCapture(capturePath);
    ASSERT_EQ(capture.error, "");
    // 0 as the search port leaves no UDP packet outgoing; the last description must carry the
    // checksum flag.
    const auto core = coreDescriptions(capture, static_cast<std::uint16_t>(std::stoi(sim.value("tcp"))),
                                       static_cast<std::uint16_t>(std::stoi(sim.value("mgmt"))), 0);
    ASSERT_FALSE(core.empty());
    EXPECT_NE(core.back().find(" [checksum "), std::string::npos) << core.back();
    if (tsharkPath().empty())
        return;
    std::string errors;
    EXPECT_EQ(tsharkDescriptions(capturePath, errors), core);
    EXPECT_EQ(errors, "");
    // -Y keeps only the packets whose korvan.checksum.bad field is set, and korvan.problem must
    // name the checksum.
    const auto expert =
        test::runProgram(tsharkPath(), {"-n", "-X", "lua_script:" + binDir + "/korvan.lua", "-r", capturePath,
                                        "-Y", "korvan.checksum.bad", "-T", "fields", "-e", "korvan.problem"});
    EXPECT_NE(expert.out.find("checksum "), std::string::npos) << expert.out << expert.err;
}

// Every worked frame, each on a connection of its own after the request it answers, written as
// one capture (serial and IP packets together): tshark with korvan.lua names each frame and
// each mismatch as the core does.
TEST(CliTrace, KorvanLuaDescribesTheWorkedFramesAsTheCoreDoes) {
    // The whole test is about tshark, so without it the test is skipped instead of passing with
    // nothing checked.
    if (tsharkPath().empty())
        GTEST_SKIP() << "tshark is not installed";
    std::vector<os::KeptTraceRecord> records;
    std::vector<std::string> expected;
    // Counts from 1, so each frame gets its own connection, a time 1 ms after the one before, and
    // the local port 40000 plus its number.
    std::uint64_t connection = 0;
    const auto now = std::chrono::system_clock::now();
    for (const test::DescribedFrame& frame : test::workedFrames()) {
        // A PLC's Modbus frames are Wireshark's own Modbus dissector's, not korvan.lua's.
        if (frame.port == FramePort::ModbusTcp || frame.port == FramePort::ModbusRtu)
            continue;
        ++connection;
        os::KeptTraceRecord base;
        base.when = now + std::chrono::milliseconds(connection);
        base.connection = connection;
        // Configuration frames go to remote port 502 and every other IP frame to 18801; serial
        // frames get the device path, which every record carries.
        base.local = {0x7F000001, static_cast<std::uint16_t>(40000 + connection)};
        base.remote = {0x7F000001,
                       frame.port == FramePort::Configuration ? std::uint16_t{502} : std::uint16_t{18801}};
        base.link = frame.port == FramePort::Serial   ? os::TraceLink::Serial
                    : frame.port == FramePort::Search ? os::TraceLink::Udp
                                                      : os::TraceLink::Tcp;
        base.device = "/dev/ttyKORVAN";
        // Each record copies base and changes only its step and bytes, so all records of one frame
        // share connection, time and addresses.
        auto step = [&](os::TraceStep kind, const Bytes& bytes) {
            os::KeptTraceRecord record = base;
            record.step = kind;
            record.bytes = bytes;
            records.push_back(record);
        };
        step(os::TraceStep::Open, {});
        // A frame that answers a request is sent after that request. The request is described with
        // no earlier request, and the frame with its request, matching the pairing
        // coreDescriptions uses.
        if (!frame.request.empty()) {
            step(os::TraceStep::Send, frame.request);
            expected.push_back(describeFrame({frame.port, true, frame.request, {}}).line());
        }
        step(frame.sent ? os::TraceStep::Send : os::TraceStep::Receive, frame.bytes);
        expected.push_back(describeFrame({frame.port, frame.sent, frame.bytes, frame.request}).line());
        step(os::TraceStep::Close, {});
    }
    const test::TempDir dir;
    const std::string path = dir.file("worked.pcap");
    // writeCaptureFile gives an empty string on success and an error text otherwise.
    ASSERT_EQ(os::writeCaptureFile(path, records), "");
    std::string errors;
    EXPECT_EQ(tsharkDescriptions(path, errors), expected);
    EXPECT_EQ(errors, "");
}

TEST(CliTrace, IsRefusedForCommandsWithoutAGatewayAndAFailedWriteIsNamed) {
    // pack talks to no gateway, so --trace is refused with usage status 64 before any path is
    // used.
    const auto refused = runKorvanctl({"--trace", "/tmp/x.pcap", "pack", "AB"});
    EXPECT_EQ(refused.exitStatus, 64);
    EXPECT_NE(refused.err.find("--trace is for the commands that talk to a gateway"), std::string::npos);

    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    const test::TempDir dir;
    // A file in a folder that does not exist fails with status 1, and the error names the path.
    const auto unwritable = runKorvanctl(
        join(join({"--trace", dir.path() + "/no-folder/t.pcap", "--model", "vela-3h-tcp"}, sim.tcpLink()),
             {"diagnose", "--channel", "1"}));
    EXPECT_EQ(unwritable.exitStatus, 1);
    EXPECT_NE(unwritable.err.find("korvanctl: cannot write the trace " + dir.path() + "/no-folder/t.pcap: "),
              std::string::npos)
        << unwritable.err;
}

// The trace's destination is checked before the first frame: a folder in its place stops the
// download before the gateway is reconfigured.
TEST(CliTrace, AnUnwritableDestinationStopsTheCommandBeforeTheFirstFrame) {
    const test::TempDir dir;
    const std::string logPath = dir.file("sim.log");
    SimProcess sim({"--model", "vela-3h-tcp", "--log", logPath});
    ASSERT_TRUE(sim.ready());
    // The destination is the temporary folder itself. The exact error text and the empty simulator
    // log show that the command stopped before sending anything.
    const auto download =
        runKorvanctl(join(join({"--trace", dir.path(), "--model", "vela-3h-tcp"}, sim.tcpLink()),
                          {"download", binDir + "/Vela-3H-TCP.ini", "--reset"}));
    EXPECT_EQ(download.exitStatus, 1);
    EXPECT_EQ(download.err,
              "korvanctl: cannot write the trace " + dir.path() + ": it is a folder, not a file\n");
    EXPECT_TRUE(loggedFrames(logPath).empty()) << "no frame reached the gateway";
}

// modbus-read's capture holds the Modbus requests and answers it exchanged, each answer
// under its request's transaction number, as Wireshark's Modbus/TCP reads them.
TEST(CliTrace, ModbusReadCapturesItsRequestsAndAnswers) {
    const test::TempDir dir;
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    const std::string capturePath = dir.file("modbus.pcap");
    const auto read =
        runKorvanctl({"--trace", capturePath, "modbus-read", binDir + "/Vela-3H-TCP.ini", "--count", "2",
                      "--interval", "0", "--gateway", "127.0.0.1:" + sim.value("tcp")});
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_NE(read.err.find("korvanctl: trace of 4 frames written to " + capturePath), std::string::npos)
        << read.err;
    const test::Capture capture = test::readCapture(capturePath);
    ASSERT_EQ(capture.error, "");
    const auto port = static_cast<std::uint16_t>(std::stoi(sim.value("tcp")));
    Frames requests;
    Frames answers;
    for (const test::CapturedPacket& packet : capture.packets) {
        if (packet.payload.empty() || packet.kind != test::CapturedPacket::Kind::Tcp)
            continue;
        (packet.destinationPort == port ? requests : answers).push_back(packet.payload);
    }
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(answers.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Bytes& request = requests[i];
        const Bytes& answer = answers[i];
        // A 12-byte Modbus/TCP read: a 7-byte header (transaction, protocol, length, unit), the
        // function code, and a 2-byte start address and 2-byte register count.
        ASSERT_EQ(request.size(), 12u);
        // The transaction number's low byte counts up from 1, so the two requests carry 1 and 2.
        EXPECT_EQ(request[1], i + 1) << "transaction number";
        EXPECT_EQ(Bytes(request.begin() + 2, request.begin() + 6), (Bytes{0, 0, 0, 6}));
        EXPECT_EQ(request[7], 0x03) << "read holding registers";
        ASSERT_GE(answer.size(), 9u);
        EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 2), Bytes(request.begin(), request.begin() + 2));
        EXPECT_EQ(answer[7], 0x03);
        // The register count is big-endian in bytes 10 and 11; for 2 registers the answer's byte
        // count must be 4 and its size 9 + 4 = 13.
        const auto registers = static_cast<std::size_t>(request[10] << 8 | request[11]);
        EXPECT_EQ(answer[8], 2 * registers);
        EXPECT_EQ(answer.size(), 9 + 2 * registers);
    }
}

} // namespace
} // namespace korvan
