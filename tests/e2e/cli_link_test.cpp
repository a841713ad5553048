/*
 * Starts the gateway simulator as a separate process and runs korvanctl against it over TCP, a
 * pseudo-terminal or UDP, checking exact messages, exit statuses and the simulator's log of
 * frames. The first block covers download and upload round trips, the address notice printed
 * before sending, serial and search use, failure messages, usage errors and stopping a long
 * download with a signal. writeLargeProject builds the project for that, and waitForLines polls
 * the simulator's log so the signal lands while the fourth exchange is delayed. The second block
 * reopens the same unnamed namespace, so it can use movedNotice; it covers the reset and DHCP
 * questions, which port a failed connection names, search ports and serial open errors.
 * SilentUdpPort gives those tests a UDP port with no gateway behind it.
 */
#include "ProgramRun.h"
#include "SimProcess.h"
#include "app/AppState.h"
#include "app/StartSequence.h"
#include "mapping/AutoMapping.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "projectfile/ProjectFile.h"
#include "support/ScriptedPrompt.h"
#include "support/SearchAnswerer.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace korvan {
namespace {

using test::join;
using test::runKorvanctl;
using test::SimProcess;

// KORVAN_BIN_DIR is a macro holding the folder of the built programs and their model templates.
const std::string templateFile = std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini";
// The templates keep their own IP Address, not the simulator's: korvanctl says so before sending.
const std::string movedNotice = "After the download the gateway will use the IP address 192.168.0.10 of the "
                                "project; it was reached at 127.0.0.1.\n";

TEST(CliLink, DownloadTheTemplateThenUploadItBack) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    test::TempDir dir;
    const auto link = sim.tcpLink();
    // Global options come first (model, then the simulator's link arguments), then the command and
    // its own words.
    const auto downloaded =
        runKorvanctl(join(join({"--model", "vela-3h-tcp"}, link), {"download", templateFile, "--reset"}));
    EXPECT_EQ(downloaded.exitStatus, 0) << downloaded.err;
    // The whole standard error is compared: notice, the reset question, how it was answered, then
    // the address the gateway was given.
    EXPECT_EQ(downloaded.err,
              movedNotice +
                  "Download succeeded, whether to conduct remote reset?\n"
                  "korvanctl: answered Yes to the remote reset question (--reset): the reset was sent\n"
                  "korvanctl: the gateway was given the IP Address 192.168.0.10 of '" +
                  templateFile + "' (it was reached at 127.0.0.1)\n");

    const std::string uploaded = dir.file("uploaded.xml");
    const auto upload =
        runKorvanctl(join(join({"--model", "vela-3h-tcp"}, link), {"upload", "-o", uploaded}));
    EXPECT_EQ(upload.exitStatus, 0) << upload.err;
    EXPECT_EQ(upload.err, "Upload successfully\n");
    // The template and the uploaded file must show the same text; the check for "Command ID" keeps
    // two empty outputs from passing as equal.
    const auto original = runKorvanctl({"--model", "vela-3h-tcp", "show", templateFile});
    const auto back = runKorvanctl({"--model", "vela-3h-tcp", "show", uploaded});
    EXPECT_EQ(back.exitStatus, 0);
    EXPECT_NE(back.out.find("Command ID"), std::string::npos);
    EXPECT_EQ(back.out, original.out);
}

// The address change is a line, not a question: the download goes on, also under a script.
TEST(CliLink, DownloadSaysBeforeSendingWhereTheGatewayWillBe) {
    test::TempDir dir;
    struct Case {
        const char* mode;
        const char* address;
        std::string firstLine; // empty: no line about the address
    };
    // The first two cases are told before sending that the address will change; in the third the
    // project's address is the one reached with a manual assignment, so nothing is said.
    const Case cases[] = {
        {"Manually Assign", "127.0.0.2",
         "After the download the gateway will use the IP address 127.0.0.2 of the project; it was reached at "
         "127.0.0.1."},
        {"BOOTP", "127.0.0.1",
         "After the download the gateway will get its IP address from a BOOTP server (Assign IP Mode BOOTP); "
         "it was reached at 127.0.0.1."},
        {"Manually Assign", "127.0.0.1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.address);
        AppState state;
        CProductTarn product;
        // Each case builds its project afresh and saves it over the same file, then downloads it
        // to a new simulator.
        startProduct(state, product, GatewayModel::Vela3hTcp);
        product.networkBus().ethernetItems().at(ethernet_item::AssignIpMode)->setValue(c.mode);
        product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue(c.address);
        const std::string path = dir.file("address.xml");
        ASSERT_TRUE(saveToFile(product, path).ok);

        SimProcess sim({"--model", "vela-3h-tcp"});
        ASSERT_TRUE(sim.ready());
        const auto downloaded =
            runKorvanctl(join(join({"--model", "vela-3h-tcp"}, sim.tcpLink()), {"download", path}));
        EXPECT_EQ(downloaded.exitStatus, 0) << downloaded.err;
        // If standard error held no newline, find gives npos and substr keeps the whole text.
        const std::string first = downloaded.err.substr(0, downloaded.err.find('\n'));
        EXPECT_EQ(first,
                  c.firstLine.empty() ? "Download succeeded, whether to conduct remote reset?" : c.firstLine);
    }
}

TEST(CliLink, SerialModelOverAPseudoTerminal) {
    SimProcess sim({"--model", "vela-3h-rtu", "--pty"});
    // With --pty the simulator reports the path of its pseudo-terminal under the key pty, which
    // korvanctl then opens as a serial device.
    ASSERT_FALSE(sim.value("pty").empty());
    const std::string rtuTemplate = std::string(KORVAN_BIN_DIR) + "/Vela-3H-RTU.ini";
    const auto downloaded =
        runKorvanctl({"--model", "vela-3h-rtu", "--serial", sim.value("pty"), "download", rtuTemplate});
    EXPECT_EQ(downloaded.exitStatus, 0) << downloaded.err;
    const auto diagnosed =
        runKorvanctl({"--model", "vela-3h-rtu", "--serial", sim.value("pty"), "diagnose", "--channel", "1"});
    EXPECT_EQ(diagnosed.exitStatus, 0) << diagnosed.err;
    // Diagnose prints tab-separated name and value lines; the status must include the state
    // machine line.
    EXPECT_NE(diagnosed.out.find("System State machine\t"), std::string::npos);
}

TEST(CliLink, SearchListsTheSimulatorAndDiagnosePrintsItsStatus) {
    SimProcess sim({"--model", "vela-1h-tcp"});
    ASSERT_TRUE(sim.ready());
    // Search is sent to the simulator's management port given as --mgmt-port, since no
    // --search-port is given.
    const auto found = runKorvanctl(
        {"--model", "vela-1h-tcp", "--gateway", "127.0.0.1", "--mgmt-port", sim.value("udp"), "search"});
    EXPECT_EQ(found.exitStatus, 0) << found.err;
    // One tab-separated line per gateway found: a running number, model, IP address, MAC, version
    // and whether remote configuration is allowed.
    EXPECT_EQ(found.out, "1\tVela-1H-TCP\t127.0.0.1\t00-1a-2b-3c-4d-5e\t1.5\tAllows remote configuration\n");

    const auto link = sim.tcpLink();
    const std::string oneTemplate = std::string(KORVAN_BIN_DIR) + "/Vela-1H-TCP.ini";
    // The template is downloaded first so that the node diagnose below has a configured node 0 to
    // report on.
    ASSERT_EQ(
        runKorvanctl(join(join({"--model", "vela-1h-tcp"}, link), {"download", oneTemplate})).exitStatus, 0);
    const auto channel =
        runKorvanctl(join(join({"--model", "vela-1h-tcp"}, link), {"diagnose", "--channel", "1"}));
    EXPECT_EQ(channel.exitStatus, 0) << channel.err;
    EXPECT_NE(channel.out.find("Request times\t"), std::string::npos);
    // Adding --node reports per-command state of that node instead of the channel status.
    const auto node = runKorvanctl(
        join(join({"--model", "vela-1h-tcp"}, link), {"diagnose", "--channel", "1", "--node", "0"}));
    EXPECT_EQ(node.exitStatus, 0) << node.err;
    EXPECT_NE(node.out.find("Command ID"), std::string::npos);
    EXPECT_NE(node.out.find("\tResponse correct"), std::string::npos);
}

TEST(CliLink, FailuresGiveTheirMessagesAndExitStatus) {
    // --refuse makes the simulator turn connections away; the expected message names its
    // management port.
    SimProcess refusing({"--model", "vela-3h-tcp", "--refuse"});
    ASSERT_TRUE(refusing.ready());
    const auto refused =
        runKorvanctl(join(join({"--model", "vela-3h-tcp"}, refusing.tcpLink()), {"download", templateFile}));
    // Status 13 goes with "Unknown Error!", as the general help lists it.
    EXPECT_EQ(refused.exitStatus, 13);
    EXPECT_EQ(refused.err,
              movedNotice +
                  "Connection fails, make sure the IP address and port number are correct!\nUnknown Error!\n"
                  "korvanctl: no connection to 127.0.0.1 port " +
                  refusing.value("mgmt") + " (the management port, --mgmt-port PORT)\n");

    // --bad-checksum-at 2 is a simulator option; the download is then expected to end with status
    // 3 and the check error after the notice.
    SimProcess corrupting({"--model", "vela-3h-tcp", "--bad-checksum-at", "2"});
    const auto corrupt = runKorvanctl(
        join(join({"--model", "vela-3h-tcp"}, corrupting.tcpLink()), {"download", templateFile}));
    EXPECT_EQ(corrupt.exitStatus, 3);
    EXPECT_EQ(corrupt.err, movedNotice + "Data upload check error\n");

    // A device path that does not exist gives status 4; the second line says why and how to look
    // for adapters.
    const auto noPort = runKorvanctl({"--model", "vela-3h-rtu", "--serial", "/dev/korvan-no-such-port",
                                      "upload", "-o", "/tmp/korvan-never-written.xml"});
    EXPECT_EQ(noPort.exitStatus, 4);
    EXPECT_EQ(noPort.err,
              "Failed openning serial port\nkorvanctl: cannot open /dev/korvan-no-such-port: there is "
              "no such device (is the adapter plugged in? ls /dev/ttyUSB* /dev/ttyS*)\n");
}

TEST(CliLink, UsageErrorsTouchNothing) {
    // Each word list is wrong in one way (download without a link, channel 2 on a 1H model, upload
    // without -o, --reset with --no-reset) and must end with status 64 and a usage line.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--model", "vela-3h-tcp", "download", templateFile},
          {"--model", "vela-1h-tcp", "--gateway", "127.0.0.1:1", "diagnose", "--channel", "2"},
          {"--model", "vela-3h-tcp", "--gateway", "127.0.0.1:1", "upload"},
          {"--model", "vela-3h-tcp", "--gateway", "127.0.0.1:1", "download", templateFile, "--reset",
           "--no-reset"}}) {
        const auto result = runKorvanctl(words);
        EXPECT_EQ(result.exitStatus, 64) << words.back();
        EXPECT_NE(result.err.find("usage:"), std::string::npos);
    }
}

// A project whose download takes many seconds: 15 devices with 15 small commands each on
// every channel, laid out by the automatic mapping so that the pre-check lets it through.
std::string writeLargeProject(const test::TempDir& dir) {
    AppState state;
    CProductTarn product;
    startProduct(state, product, GatewayModel::Vela3hTcp);
    for (CHartbus* channel : product.channels()) {
        // The channel is switched to multi-drop both in its mode and in its Network Mode item.
        channel->setMode(MultiDropMode);
        channel->itemAt(channel_item::NetworkMode)->setValue("Multi-drop");
        // MaxMultiDropNodes nodes per channel, each with 15 commands receiving 4 bytes.
        for (int n = 0; n < MaxMultiDropNodes; ++n) {
            COrlaNode* node = channel->addNode();
            for (int c = 0; c < 15; ++c)
                node->addHartCommand(product.registries(), 1)
                    ->setItemInt(command_item::ReceiveLengthBytes, 4);
        }
        // Renumbering runs once a channel's nodes are complete, before the mapping assigns
        // addresses.
        channel->renumberChannelCommands();
    }
    // The mapping asks one question; the scripted prompt answers it Yes, and the mapping must
    // report success.
    test::ScriptedPrompt prompt;
    prompt.answerNext(Answer::Yes);
    EXPECT_TRUE(autoMapAddresses(product, prompt));
    const std::string path = dir.file("large.xml");
    EXPECT_TRUE(saveToFile(product, path).ok);
    return path;
}

// Counts lines the file holds now; a missing file reads as zero lines.
std::size_t lineCount(const std::string& path) {
    std::ifstream file(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

// Rereads the whole log every 10 ms until it has `count` lines; gives up with false after 10
// seconds.
bool waitForLines(const std::string& path, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lineCount(path) < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Ctrl+C, or SIGTERM, while korvanctl waits for the answer to the fourth exchange (the
// second command, answered 1.5 s late): the download ends after that answer, before the
// next frame, with the stopped message and exit status, long before the whole project
// would have gone out.
TEST(CliLink, InterruptStopsADownloadBetweenTwoExchanges) {
    test::TempDir dir;
    const std::string project = writeLargeProject(dir);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string log = dir.file("frames-" + std::to_string(signal) + ".log");
        SimProcess sim({"--model", "vela-3h-tcp", "--log", log, "--late-at", "4", "--late-ms", "1500"});
        ASSERT_TRUE(sim.ready());
        // korvanctl runs in the background so the test can signal it while the download is in
        // progress.
        test::RunningProgram korvanctl(
            "korvanctl", join(join({"--model", "vela-3h-tcp"}, sim.tcpLink()), {"download", project}));
        // Four logged lines mean the fourth exchange has begun, and its answer is held back 1500
        // ms by --late-at and --late-ms.
        ASSERT_TRUE(waitForLines(log, 4));
        const auto interrupted = std::chrono::steady_clock::now();
        korvanctl.signal(signal);
        const test::ProgramResult result = korvanctl.finish(30);
        // Under 5 seconds from the signal to the end, far less than sending the whole large
        // project would take.
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(5));
        // Status 20 with "The operation was stopped." is the pair the general help lists.
        EXPECT_EQ(result.exitStatus, 20);
        EXPECT_EQ(result.err, movedNotice + "The operation was stopped.\n");
        // Still four lines: no frame went out after the delayed answer.
        EXPECT_EQ(lineCount(log), 4u);
    }
}

} // namespace
} // namespace korvan

namespace korvan {
namespace {

using test::join;
using test::runKorvanctl;
using test::SimProcess;

// Same path as templateFile above; this block names it by its link type.
const std::string tcpTemplate = std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini";
// The frame text the simulator logs after "tcp: " when the reset arrives.
const std::string resetFrame = "EB 01 01 ED";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether the simulator's log shows the text, waiting at most `ms` for it to be written.
bool logShows(const std::string& log, const std::string& text, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!contains(test::readFile(log), text)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A UDP socket of the test on loopback that receives and never answers: a search port on
// which no gateway answers, or (closed again) a free port for the simulator's search.
class SilentUdpPort {
public:
    SilentUdpPort() {
        // SOCK_CLOEXEC keeps korvanctl and the simulator, started later as children, from
        // inheriting the socket.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays 0 from value-initialisation, so bind takes any free port on loopback and
        // getsockname then reads back which one.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // Kept as text, ready to be put into a command line.
        port_ = std::to_string(ntohs(address.sin_port));
    }
    ~SilentUdpPort() { close(); }
    // Copying is deleted so one descriptor is never closed by two objects.
    SilentUdpPort(const SilentUdpPort&) = delete;
    SilentUdpPort& operator=(const SilentUdpPort&) = delete;

    // Calling it again, or from the destructor after a call, does nothing, because the descriptor
    // is set to -1.
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    [[nodiscard]] const std::string& port() const { return port_; }

private:
    int fd_ = -1;
    std::string port_;
};

// After a download korvanctl says how the remote reset question was answered and whether
// the reset went out; the simulator's log shows whether it did.
TEST(CliLinkContext, ADownloadSaysWhatTheResetQuestionGotAndWhetherTheResetWasSent) {
    // Each case gives the extra words on the command line, the last line expected on standard
    // error, and whether the reset frame must reach the simulator.
    const struct {
        std::vector<std::string> flags;
        const char* said;
        bool sent;
    } cases[] = {
        {{},
         "korvanctl: answered No to the remote reset question (--reset answers Yes): no reset was sent\n",
         false},
        {{"--no-reset"},
         "korvanctl: answered No to the remote reset question (--reset answers Yes): no reset was sent\n",
         false},
        {{"--reset"},
         "korvanctl: answered Yes to the remote reset question (--reset): the reset was sent\n",
         true},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.empty() ? "no flag" : c.flags[0]);
        // Each case starts a new simulator writing the same log path.
        const std::string log = dir.file("frames.log");
        SimProcess sim({"--model", "vela-3h-tcp", "--log", log});
        ASSERT_TRUE(sim.ready());
        // The project's own address is the simulator's, so nothing else is said.
        std::string project = test::readFile(tcpTemplate);
        // Only the first occurrence is replaced; 12 is the length of the text searched for, so the
        // rest of the file is left as it is.
        project.replace(project.find("192.168.0.10"), 12, "127.0.0.1");
        test::writeFile(dir.file("p.xml"), project);
        const auto run = runKorvanctl(join(join({"download", dir.file("p.xml")}, sim.tcpLink()), c.flags));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, std::string("Download succeeded, whether to conduct remote reset?\n") + c.said);
        // A reset that is sent may take up to 2 s to show in the log; when none is expected the
        // log is read once and must not show it.
        EXPECT_EQ(logShows(log, "tcp: " + resetFrame, c.sent ? 2000 : 0), c.sent) << test::readFile(log);
    }
}

TEST(CliLinkContext, ARefusedDhcpQuestionSaysNothingWasDownloaded) {
    test::TempDir dir;
    std::string project = test::readFile(tcpTemplate);
    const std::string manual = "<CurrentVal Value=\"Manually Assign\"/>";
    // Turns the first Manually Assign value into DHCP, which makes download ask whether to
    // continue.
    project.replace(project.find(manual), manual.size(), "<CurrentVal Value=\"DHCP\"/>");
    test::writeFile(dir.file("dhcp.xml"), project);
    const std::string log = dir.file("frames.log");
    SimProcess sim({"--model", "vela-3h-tcp", "--log", log});
    ASSERT_TRUE(sim.ready());
    const auto refused = runKorvanctl(join({"download", dir.file("dhcp.xml")}, sim.tcpLink()));
    // Without --yes the question is answered No, the status is 1 and the simulator's log stays
    // empty, so not one frame went out.
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_TRUE(contains(refused.err,
                         "do you want to continue downloading?\n"
                         "korvanctl: answered No to the DHCP question (--yes answers Yes): nothing "
                         "was downloaded\n"))
        << refused.err;
    EXPECT_EQ(test::readFile(log), "");
    const auto accepted = runKorvanctl(join({"download", dir.file("dhcp.xml"), "--yes"}, sim.tcpLink()));
    EXPECT_EQ(accepted.exitStatus, 0) << accepted.err;
    // With --yes the download goes through, and no line about giving the gateway an IP Address is
    // printed.
    EXPECT_FALSE(contains(accepted.err, "IP Address")) << "a DHCP gateway is given no address";
}

// Which port did not answer: the configuration port or the management port.
TEST(CliLinkContext, AFailedConnectionNamesTheHostAndPort) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    SimProcess refusing({"--model", "vela-3h-tcp", "--refuse"});
    ASSERT_TRUE(sim.ready() && refusing.ready());
    // The refusing simulator's ports serve as ports where nothing accepts a connection.
    const std::string deadTcp = refusing.value("tcp");
    const std::string deadMgmt = refusing.value("mgmt");
    const std::string connectFails =
        "Connection fails, make sure the IP address and port number are correct!\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--gateway", "127.0.0.1:" + sim.value("tcp"), "--mgmt-port", deadMgmt, "download", tcpTemplate},
         movedNotice + connectFails + "Unknown Error!\nkorvanctl: no connection to 127.0.0.1 port " +
             deadMgmt + " (the management port, --mgmt-port PORT)\n"},
        {{"--gateway", "127.0.0.1:" + deadTcp, "--mgmt-port", sim.value("mgmt"), "download", tcpTemplate},
         movedNotice + connectFails + "Unknown Error!\nkorvanctl: no connection to 127.0.0.1 port " +
             deadTcp + " (the configuration port, --gateway HOST:PORT)\n"},
        {{"--model", "vela-3h-tcp", "--gateway", "127.0.0.1:" + deadTcp, "--mgmt-port", sim.value("mgmt"),
          "upload", "-o", "/tmp/korvan-never-written.xml"},
         connectFails + "korvanctl: no connection to 127.0.0.1 port " + deadTcp +
             " (the configuration port, --gateway HOST:PORT)\n"},
    };
    for (const auto& c : cases) {
        // For the third case these are the model name and the gateway, which still tell the cases
        // apart.
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[3]);
        const auto run = runKorvanctl(c.arguments);
        // Whichever port failed, the status is 13.
        EXPECT_EQ(run.exitStatus, 13);
        EXPECT_EQ(run.err, c.err);
    }
}

// Diagnose reads the configuration first; on a port where nothing answers the status read
// that follows would fail the same way: the message is printed once, the exit status is
// the link's result code.
TEST(CliLinkContext, DiagnoseOnAWrongPortSaysSoOnce) {
    SimProcess sim({"--model", "vela-3h-tcp"});
    SimProcess refusing({"--model", "vela-3h-tcp", "--refuse"});
    ASSERT_TRUE(sim.ready() && refusing.ready());
    const auto run =
        runKorvanctl({"--model", "vela-3h-tcp", "--gateway", "127.0.0.1:" + refusing.value("tcp"),
                      "--mgmt-port", sim.value("mgmt"), "diagnose", "--channel", "1"});
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_EQ(run.err, "Connection fails, make sure the IP address and port number are correct!\n"
                       "korvanctl: no connection to 127.0.0.1 port " +
                           refusing.value("tcp") + " (the configuration port, --gateway HOST:PORT)\n");
    // Nothing is printed on standard output when the configuration cannot be read.
    EXPECT_TRUE(run.out.empty());

    // With only the management port wrong the status is still read, and the exit status tells.
    const auto half = runKorvanctl({"--model", "vela-3h-tcp", "--gateway", "127.0.0.1:" + sim.value("tcp"),
                                    "--mgmt-port", refusing.value("mgmt"), "diagnose", "--channel", "1"});
    EXPECT_EQ(half.exitStatus, 13);
    // The status lines are printed, yet the status is still 13 and the management port is named.
    EXPECT_TRUE(contains(half.out, "System State machine\t"));
    EXPECT_TRUE(contains(half.err, "(the management port, --mgmt-port PORT)\n")) << half.err;

    const auto node = runKorvanctl(
        join({"--model", "vela-3h-tcp", "diagnose", "--channel", "2", "--node", "4"}, sim.tcpLink()));
    // A node that the gateway does not have on that channel gives status 1 and a message naming
    // node and channel.
    EXPECT_EQ(node.exitStatus, 1);
    EXPECT_TRUE(contains(node.err, "korvanctl: Node(4) is not configured on Channel2 of the gateway"))
        << node.err;
}

TEST(CliLinkContext, SearchUsesItsPortAndSaysWhenNothingAnswered) {
    SilentUdpPort freePort;
    // Closed at once, so its port number is free for the simulator's search socket.
    freePort.close();
    // A simulator whose search port is not its management port, as a test or a second gateway
    // on one computer would have.
    SimProcess sim({"--model", "vela-1h-tcp", "--udp-port", freePort.port()});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(sim.value("udp"), freePort.port());
    ASSERT_NE(sim.value("udp"), sim.value("mgmt"));
    const std::string line =
        "1\tVela-1H-TCP\t127.0.0.1\t00-1a-2b-3c-4d-5e\t1.5\tAllows remote configuration\n";

    SilentUdpPort silent;
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string out;
        std::string err;
    } cases[] = {
        {{"search", "--gateway", "127.0.0.1", "--search-port", sim.value("udp")}, 0, line, ""},
        {{"search", "--gateway", "127.0.0.1:" + sim.value("udp")}, 0, line, ""},
        {{"--model", "vela-1h-tcp", "--gateway", "127.0.0.1", "--mgmt-port", sim.value("mgmt"),
          "--search-port", sim.value("udp"), "search"},
         0,
         line,
         ""},
        {{"search", "--gateway", "127.0.0.1", "--search-port", silent.port()},
         1,
         "",
         "korvanctl: no gateway answered at 127.0.0.1 on UDP port " + silent.port() + "\n"},
        {{"search", "--gateway", "127.0.0.1:" + silent.port()},
         1,
         "",
         "korvanctl: no gateway answered at 127.0.0.1 on UDP port " + silent.port() + "\n"},
        {{"search", "--gateway", "127.0.0.1", "--mgmt-port", silent.port()},
         1,
         "",
         "korvanctl: no gateway answered at 127.0.0.1 on UDP port " + silent.port() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto run = runKorvanctl(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    // A device that names another address than the one it answers from is listed as it says,
    // and the difference is told.
    test::SearchAnswerer other(test::searchAnswerNaming({127, 0, 0, 2}));
    ASSERT_TRUE(other.started());
    const auto named = runKorvanctl({"search", "--gateway", "127.0.0.1:" + std::to_string(other.port())});
    EXPECT_EQ(named.exitStatus, 0);
    // The list shows the address the answer names, and standard error tells where it came from.
    EXPECT_EQ(named.out, "1\tVela-3H-TCP\t127.0.0.2\t00-00-00-00-00-00\t1.5\tAllows remote configuration\n");
    EXPECT_EQ(
        named.err,
        "korvanctl: the gateway listed at 127.0.0.2 answered from 127.0.0.1: it names another address than "
        "its own\n");

    const auto serial = runKorvanctl({"--model", "vela-3h-rtu", "search", "--gateway", "127.0.0.1"});
    // A serial model with --gateway is a usage error, status 64.
    EXPECT_EQ(serial.exitStatus, 64);
    EXPECT_TRUE(contains(serial.err, "korvanctl: Vela-3H-RTU is reached over a serial line, not --gateway\n"))
        << serial.err;
}

// Why a serial port could not be opened: no device, no serial port, or no permission.
TEST(CliLinkContext, ASerialPortThatCannotBeOpenedIsExplained) {
    test::TempDir dir;
    // An empty ordinary file opens, but not as a serial port, so the message gives the other two
    // causes.
    test::writeFile(dir.file("plain-file"), "");
    const auto plain = runKorvanctl(
        {"--model", "vela-3h-rtu", "--serial", dir.file("plain-file"), "diagnose", "--channel", "1"});
    EXPECT_EQ(plain.exitStatus, 4);
    EXPECT_EQ(plain.err, "Failed openning serial port\nkorvanctl: cannot open " + dir.file("plain-file") +
                             " as a serial port (in use by another program, or no serial port?)\n");

    // A device the user may not open, tried as an unprivileged user: the group that may is named.
    const bool root = ::geteuid() == 0;
    // As root, the permission cases need setpriv to run korvanctl as another user; without it the
    // rest of the test is skipped.
    if (root && ::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "running as root without setpriv to try as another user";
    // The folder must be readable and searchable for the user setpriv switches to.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const struct {
        mode_t mode;
        std::string says;
    } cases[] = {
        {0660, ": permission denied; add your user to the group '"},
        {0600, ": permission denied (no group may read and write it)"},
    };
    for (const auto& c : cases) {
        const std::string device = dir.file("ttyTEST" + std::to_string(c.mode));
        test::writeFile(device, "");
        // Not root: mode 0 takes away even the owner's access; as root the case's mode is applied,
        // and the other user opens it with no groups.
        ASSERT_EQ(::chmod(device.c_str(), root ? c.mode : 0), 0);
        std::vector<std::string> words{"--model", "vela-3h-rtu", "--serial",       device,
                                       "upload",  "-o",          dir.file("u.xml")};
        const std::string korvanctl = std::string(KORVAN_BIN_DIR) + "/korvanctl";
        const auto run =
            root ? test::runProgram(
                       "/usr/bin/setpriv",
                       join({"--reuid=65534", "--regid=65534", "--clear-groups", korvanctl}, words))
                 : runKorvanctl(words);
        EXPECT_EQ(run.exitStatus, 4) << run.err;
        EXPECT_TRUE(contains(run.err, "Failed openning serial port\nkorvanctl: cannot open " + device))
            << run.err;
        // A non-root run with mode 0 cannot tell which group may open the file, so the group
        // message is only checked as root; the no-group message is checked in both runs.
        if (root || c.mode == 0600) {
            EXPECT_TRUE(contains(run.err, c.says)) << run.err;
        }
    }
}

} // namespace
} // namespace korvan
