// korvanctl loopcheck against vela-sim on loopback: each value the PLC reads beside what its
// device reports, after a download of a template project.
#include "ProgramRun.h"
#include "SimProcess.h"
#include "app/AppState.h"
#include "app/StartSequence.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "projectfile/ProjectFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace korvan {
namespace {

using test::join;
using test::runKorvanctl;
using test::SimProcess;

// Returns true when `part` occurs anywhere in `text`. An empty `part` always matches, because find
// returns 0 for it.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Splits `text` at '\n' and drops one trailing '\r' from each line, so output with CRLF endings
// compares equal to plain text. getline yields no empty last line after a final newline, so
// "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(!line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// The Vela-3H-TCP template (Channel1 Node(0) polls command 3 into registers 0-11) with the
// same command polled on Channel2's device into registers 50-61.
std::string twoDeviceProject(const test::TempDir& dir) {
    using namespace command_item;
    AppState state;
    CProductTarn product;
    test::ScriptedPrompt prompt;
    // Any failure while the template is loaded or saved returns an empty string, which every
    // caller rejects with ASSERT_FALSE(project.empty()).
    startProduct(state, product, GatewayModel::Vela3hTcp);
    if (!loadModelTemplate(product, state, prompt, std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini"))
        return {};
    CHartbus& channel = *product.channel(1);
    // Reuses the first node of channel index 1 when the template has one and adds a node only when
    // the channel is empty.
    COrlaNode* node = channel.currentNodes().empty() ? channel.addNode() : channel.currentNodes().at(0);
    if (node == nullptr)
        return {};
    // The receive start of 100 and length of 24 are bytes: at two bytes a register they cover
    // registers 50 through 61 (100/2 = 50, 24/2 = 12 registers).
    COrlaCommand* command = node->addHartCommand(product.registries(), 3);
    command->setItemInt(ReceiveMemoryStart, 100);
    command->setItemInt(ReceiveLengthBytes, 24);
    channel.renumberChannelCommands();
    // Sets the project's Ethernet address to loopback, where the simulator listens.
    product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
    const std::string path = dir.file("two-devices.xml");
    // A failed save gives the same empty string as a failed template load.
    return saveToFile(product, path).ok ? path : std::string();
}

// One device entry of the simulator's devices file: the channel and HART address it answers on,
// and its tag.
struct FileDevice {
    int channel;
    int address;
    const char* tag;
    const char* extra; // more keys, with a leading comma
};

// Five devices with steady values; `leaveOut` names one channel whose address 0 stays silent.
std::string devicesFile(const test::TempDir& dir, const std::string& name, const std::string& miswire,
                        int leaveOut = 0) {
    // Channel1 address 0 and Channel2 address 0 are the two devices the project polls as Node(0).
    // The others only share their channels.
    const FileDevice devices[] = {
        {1, 0, "TT-101", ""}, {1, 1, "PT-102", ""}, {2, 0, "FT-201", ""},
        {2, 3, "LT-202", ""}, {3, 0, "TT-301", ""},
    };
    std::string text = R"({"devices": [)";
    bool first = true;
    for (const FileDevice& device : devices) {
        // The default `leaveOut` of 0 matches no channel here, since channels run from 1 to 3, so
        // all five devices are written. With 2, only FT-201 is left out.
        if (device.channel == leaveOut && device.address == 0)
            continue;
        // The primary value is 20 + channel + .5, so the polled devices report 21.5 on Channel1
        // and 22.5 on Channel2, the numbers the first test looks for. An amplitude of 0.0 keeps
        // every value steady between the PLC's read and the device's read.
        text += std::string(first ? "" : ",") + R"({"channel": )" + std::to_string(device.channel) +
                R"(, "address": )" + std::to_string(device.address) + R"(, "tag": ")" + device.tag +
                R"(", "pv": {"value": )" + std::to_string(20 + device.channel) +
                R"(.5, "unit": 32}, "sv": {"value": 1.25, "unit": 7}, "current": 12.0, "percent": 50.0,
                "wave": {"amplitude": 0.0, "period_s": 60})";
        // The miswire key goes only on Channel1 address 0, so a miswired file changes only that
        // device's values.
        if (device.channel == 1 && device.address == 0)
            text += miswire;
        text += "}";
        first = false;
    }
    text += "]}";
    const std::string path = dir.file(name);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the simulator is started with its path.
    std::ofstream(path) << text;
    return path;
}

// exitStatus stays -1 when the simulator never became ready. The returned run then matches no
// status a test expects.
struct CheckRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Downloads the project, then checks until `settled` holds (ten tries at most: the
// simulator's channels poll their devices in its own time after the download).
CheckRun downloadAndCheck(const std::string& project, const std::string& devices,
                          const std::vector<std::string>& extra,
                          const std::function<bool(const CheckRun&)>& settled) {
    SimProcess sim({"--model", "vela-3h-tcp", "--devices", devices, "--speed", "1000"});
    if (!sim.ready())
        return {};
    // join appends the simulator's link arguments to the command line. A failed download is
    // recorded but the checks still run, so their output shows in the failure message.
    const auto download = runKorvanctl(join({"download", project, "--no-reset"}, sim.tcpLink()));
    EXPECT_EQ(download.exitStatus, 0) << download.err;
    CheckRun run;
    // Stops at the first run that `settled` accepts. If none does, the tenth run is returned, so
    // the tests' expectations report its output.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto check = runKorvanctl(join(join({"loopcheck", project}, extra), sim.tcpLink()));
        run = {check.exitStatus, check.out, check.err};
        if (settled(run))
            break;
    }
    return run;
}

// Command 3's nine values on each of the two polled devices give the 18 values of the summary.
TEST(CliLoopCheck, PassesEveryValueOfATemplateProjectAfterADownload) {
    test::TempDir dir;
    const std::string project = twoDeviceProject(dir);
    ASSERT_FALSE(project.empty());
    const CheckRun run = downloadAndCheck(project, devicesFile(dir, "devices.json", ""), {},
                                          [](const CheckRun& r) { return r.exitStatus == 0; });
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 3u) << run.out;
    // The plain report starts with its column header and ends with the summary line.
    EXPECT_EQ(lines[0].substr(0, 7), "Channel") << run.out;
    // Command 3's nine values on each of the two devices, every one passing.
    EXPECT_EQ(lines.back(),
              "18 values: 18 pass, 0 differs, 0 no reply from the device, 0 no answer on Modbus");
    EXPECT_TRUE(contains(run.out, "Channel1 N0 C3 Primary Variable ")) << run.out;
    // 21.5 and 22.5 are the primary values devicesFile gives to Channel1's and Channel2's devices.
    EXPECT_TRUE(contains(run.out, "21.5")) << run.out;
    EXPECT_TRUE(contains(run.out, "22.5")) << run.out;
}

TEST(CliLoopCheck, NamesTheOneValueAMiswiredGatewayCopiesWrongAndWhy) {
    test::TempDir dir;
    const std::string project = twoDeviceProject(dir);
    ASSERT_FALSE(project.empty());
    // Each case miswires one reply byte of command 3 on Channel1's device and gives the cause that
    // loopcheck must name for it.
    const struct {
        const char* miswire;
        const char* cause;
    } cases[] = {
        {R"(, "miswire": {"command": 3, "byte": 5, "fault": "swap-words"})",
         "the registers hold it in byte order CDAB, the map gives ABCD"},
        {R"(, "miswire": {"command": 3, "byte": 10, "fault": "shift-byte"})",
         "the device's value is at register 5 (low byte), 1 byte later than the map places it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.miswire);
        // Each case starts its own simulator. It reuses the file name, so each new file overwrites
        // the one from the case before.
        const CheckRun run =
            downloadAndCheck(project, devicesFile(dir, "miswired.json", c.miswire), {"--csv"},
                             [&](const CheckRun& r) { return contains(r.out, c.cause); });
        // Exit status 21 is what loopcheck returns in these tests when any value differs or gets
        // no reply.
        EXPECT_EQ(run.exitStatus, 21) << run.out << run.err;
        std::vector<std::string> differing;
        // With --csv, each value is a row and its status is a comma-separated cell, so ",differs,"
        // matches only the status column.
        for (const std::string& line : linesOf(run.out))
            if (contains(line, ",differs,"))
                differing.push_back(line);
        ASSERT_FALSE(differing.empty()) << run.out;
        EXPECT_TRUE(contains(differing.front(), "Channel1,Node(0),Channel1 N0 C3 ")) << differing.front();
        EXPECT_TRUE(contains(differing.front(), c.cause)) << differing.front();
        // With --csv the summary goes to standard error rather than to the end of standard output.
        EXPECT_TRUE(contains(run.err, "differs")) << run.err;
    }
}

TEST(CliLoopCheck, SaysWhenADeviceIsSilentForEachOfItsValues) {
    test::TempDir dir;
    const std::string project = twoDeviceProject(dir);
    ASSERT_FALSE(project.empty());
    // The leading space in " 9 pass," keeps a count such as 19 from matching.
    const CheckRun run = downloadAndCheck(project, devicesFile(dir, "silent.json", "", 2), {"--csv"},
                                          [](const CheckRun& r) { return contains(r.err, " 9 pass,"); });
    // Channel2's device is left out of the file, so its nine values get no reply, and Channel1's
    // nine values still pass.
    EXPECT_EQ(run.exitStatus, 21) << run.out << run.err;
    int silent = 0;
    int passed = 0;
    for (const std::string& line : linesOf(run.out)) {
        if (contains(line, "Channel2,Node(0),")) {
            EXPECT_TRUE(contains(
                line, ",no reply from the device,communication status 80: the device did not answer"))
                << line;
            ++silent;
        }
        if (contains(line, "Channel1,Node(0),") && contains(line, ",pass,"))
            ++passed;
    }
    EXPECT_EQ(silent, 9) << run.out;
    EXPECT_EQ(passed, 9) << run.out;
    EXPECT_TRUE(contains(run.err, "18 values: 9 pass, 0 differs, 9 no reply from the device")) << run.err;
}

// None of these three runs gets as far as the network. A negative tolerance, a decimal comma and a
// missing gateway each exit with 64. The template .ini file is passed directly as the project.
TEST(CliLoopCheck, RefusesABadToleranceAndASilentGatewayFails) {
    const std::string project = std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini";
    const auto bad = runKorvanctl({"loopcheck", project, "--gateway", "127.0.0.1:1", "--tolerance", "-1"});
    EXPECT_EQ(bad.exitStatus, 64);
    EXPECT_TRUE(contains(bad.err, "'-1' is not a tolerance for --tolerance")) << bad.err;
    // A decimal comma ("0,1") is refused in the same way as a negative tolerance.
    const auto comma = runKorvanctl({"loopcheck", project, "--gateway", "127.0.0.1:1", "--tolerance", "0,1"});
    EXPECT_EQ(comma.exitStatus, 64) << comma.err;
    const auto none = runKorvanctl({"loopcheck", project});
    EXPECT_EQ(none.exitStatus, 64);

    SimProcess sim({"--model", "vela-3h-tcp", "--silent-from", "1"});
    ASSERT_TRUE(sim.ready());
    // If the gateway does not answer the command IO data request, the run fails with 21, and the
    // reason is given on standard output.
    const auto silent = runKorvanctl(join({"loopcheck", project}, sim.tcpLink()));
    EXPECT_EQ(silent.exitStatus, 21) << silent.err;
    EXPECT_TRUE(contains(silent.out, "the gateway did not answer the command IO data request")) << silent.out;
}

// Drops spaces, newlines, carriage returns, tabs and form feeds. pdftotext breaks lines and
// separates pages with form feeds, so the checks compare text with all of these removed.
std::string withoutSpace(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            out.push_back(c);
    return out;
}

// The report of the two-device project after a download, as HTML and as PDF, read back with
// outside readers: Python's HTML parser and poppler's pdftotext.
TEST(CliReport, WritesEverySectionAndEveryLoopCheckRowInHtmlAndPdf) {
#if !defined(KORVAN_PYTHON3) || !defined(KORVAN_PDFTOTEXT)
    // The build defines these tools' paths only when it finds them, so the test is skipped without
    // them.
    GTEST_SKIP() << "needs python3 and pdftotext";
#else
    test::TempDir dir;
    const std::string project = twoDeviceProject(dir);
    ASSERT_FALSE(project.empty());
    SimProcess sim(
        {"--model", "vela-3h-tcp", "--devices", devicesFile(dir, "devices.json", "", 2), "--speed", "1000"});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(runKorvanctl(join({"download", project, "--no-reset"}, sim.tcpLink())).exitStatus, 0);
    // Until the channels have polled: Channel1's values pass, Channel2's device is silent.
    for (int attempt = 0; attempt < 10; ++attempt)
        if (contains(runKorvanctl(join({"loopcheck", project, "--csv"}, sim.tcpLink())).err, " 9 pass,"))
            break;
    // The same report command runs once for each output path.
    const std::string html = dir.file("report.html");
    const std::string pdf = dir.file("report.pdf");
    for (const std::string& output : {html, pdf}) {
        const auto written = runKorvanctl(join({"report", project, "-o", output}, sim.tcpLink()));
        ASSERT_EQ(written.exitStatus, 0) << written.err;
    }

    // The script prints five lines: the h2 headings joined with '|'; the number of Loop check rows
    // that have eight cells, not counting the header row; the counts of 'pass' and of 'no reply
    // from the device' in the seventh cell; the SHA-256 of the project file; and whether both
    // signature labels appear.
    const std::string script = R"(
import hashlib, sys
from html.parser import HTMLParser
class Reader(HTMLParser):
    def __init__(self):
        super().__init__()
        self.section = None; self.heading = False; self.cell = None; self.row = None
        self.sections = []; self.loop_rows = []; self.text = []
    def handle_starttag(self, tag, attrs):
        if tag == 'h2': self.heading = True; self.section = ''
        if tag == 'tr': self.row = []
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag == 'h2': self.heading = False; self.sections.append(self.section)
        if tag in ('td', 'th') and self.row is not None: self.row.append(self.cell); self.cell = None
        if tag == 'tr':
            if self.section == 'Loop check' and len(self.row) == 8 and self.row[0] != 'Channel':
                self.loop_rows.append(self.row)
            self.row = None
    def handle_data(self, data):
        self.text.append(data)
        if self.heading: self.section += data
        if self.cell is not None: self.cell += data
reader = Reader()
reader.feed(open(sys.argv[1], encoding='utf-8').read())
print('|'.join(reader.sections))
print(len(reader.loop_rows))
print(sum(1 for r in reader.loop_rows if r[6] == 'pass'), sum(1 for r in reader.loop_rows if r[6] == 'no reply from the device'))
print(hashlib.sha256(open(sys.argv[2], 'rb').read()).hexdigest())
text = ''.join(reader.text)
print('Commissioned by' in text and 'Witnessed by' in text)
)";
    // The first argument is read as HTML. The second is hashed as raw bytes.
    const auto parsed = test::runProgram(KORVAN_PYTHON3, {"-c", script, html, project});
    ASSERT_EQ(parsed.exitStatus, 0) << parsed.err;
    const auto lines = linesOf(parsed.out);
    ASSERT_EQ(lines.size(), 5u) << parsed.out;
    EXPECT_EQ(lines[0], "Project|Gateway|Devices|Register map|Loop check|Diagnosis and poll budget|Report");
    EXPECT_EQ(lines[1], "18") << "every loop check row";
    // Channel1's nine values pass and Channel2's nine get no reply, because address 0 on channel 2
    // was left out of the devices file.
    EXPECT_EQ(lines[2], "9 9");
    // The hash is computed outside korvanctl, from the project file itself, and must appear in
    // both the HTML and the PDF.
    const std::string hash = lines[3];
    EXPECT_EQ(lines[4], "True");
    std::ifstream page(html);
    const std::string htmlText((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(contains(htmlText, hash)) << "the project's SHA-256";
    EXPECT_FALSE(contains(htmlText, "<link")) << "self-contained";
    EXPECT_FALSE(contains(htmlText, "(no search answer)"))
        << "the simulator answers the search at its address";
    EXPECT_FALSE(contains(htmlText, "<script")) << "self-contained";

    const auto text = test::runProgram(KORVAN_PDFTOTEXT, {pdf, "-"});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    const std::string flat = withoutSpace(text.out);
    EXPECT_TRUE(contains(flat, hash)) << text.out;
    // Parts written with spaces are also tried with their spaces removed, because `flat` has no
    // whitespace left in it.
    for (const char* part : {"CommissioningReport", "Holdstheproject", "yes:itsconfigurationequalstheproject",
                             "Channel1", "Channel2", "Node(0)", "Channel1N0C3", "pass",
                             "noreplyfromthedevice", "Commissionedby", "Witnessedby", "40001"})
        EXPECT_TRUE(contains(flat, part) || contains(flat, withoutSpace(part))) << part << "\n" << text.out;
#endif
}

// Under --trace the report states the trace it was made under: the exchanges recorded (the
// configuration link's and the Modbus reads) and the frames that failed their checks, while
// the capture still gets every frame.
TEST(CliReport, StatesTheTraceItWasMadeUnder) {
    test::TempDir dir;
    const std::string project = twoDeviceProject(dir);
    ASSERT_FALSE(project.empty());
    SimProcess sim({"--model", "vela-3h-tcp", "--devices", devicesFile(dir, "devices.json", ""), "--speed", "1000"});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(runKorvanctl(join({"download", project, "--no-reset"}, sim.tcpLink())).exitStatus, 0);
    const std::string html = dir.file("report.html");
    const std::string capture = dir.file("report.pcap");
    // --trace comes before the subcommand. It names the capture file that receives the frames.
    const auto written = runKorvanctl(join({"--trace", capture, "report", project, "-o", html}, sim.tcpLink()));
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    std::ifstream page(html);
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(contains(text, "<h2>Trace</h2>")) << text;
    EXPECT_TRUE(contains(text, "<tr><th>Failed checks</th><td>0</td></tr>")) << text;
    const auto at = text.find("<tr><th>Exchanges</th><td>");
    ASSERT_NE(at, std::string::npos) << text;
    // atoi reads the digits just after the opening cell tag and stops at the '<' of the closing
    // tag. If the cell holds no number, it gives 0, and the next expectation fails.
    const int exchanges = std::atoi(text.c_str() + at + std::string("<tr><th>Exchanges</th><td>").size());
    EXPECT_GT(exchanges, 10) << "the verify, the loop check's two rounds of reads and its Modbus reads";
    EXPECT_TRUE(contains(written.err, "frames written to " + capture)) << written.err;

    // Without --trace there is no Trace section.
    const auto plain = runKorvanctl(join({"report", project, "-o", html}, sim.tcpLink()));
    // The same HTML path is written again, so the check below reads only the report made without
    // --trace.
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    std::ifstream again(html);
    const std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(contains(second, "<h2>Trace</h2>"));
}

// The mis-wiring key of the devices file is checked like every other key.
TEST(CliLoopCheck, TheSimulatorNamesAFaultyMiswire) {
    test::TempDir dir;
    const struct {
        const char* miswire;
        const char* says;
    } cases[] = {
        {R"({"byte": 5})", "devices[0].miswire has no \"command\""},
        {R"({"command": 3, "byte": 252})", "devices[0].miswire.byte 252 is out of range (0-251)"},
        {R"({"command": 3, "byte": 5, "fault": "swap"})",
         "devices[0].miswire.fault \"swap\" is not \"swap-words\" or \"shift-byte\""},
        {R"({"command": 3, "byte": 5, "word": 1})", "devices[0].miswire.word is not a key vela-sim knows"},
    };
    const std::string path = dir.file("devices.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.miswire);
        // The file holds a single device whose only key besides channel and address is the miswire
        // under test. Each case overwrites the same file.
        std::ofstream(path) << R"({"devices": [{"channel": 1, "address": 0, "miswire": )" << c.miswire
                            << "}]}";
        const auto run = test::runProgram("vela-sim", {"--devices", path, "--lifetime", "1"}, 10);
        EXPECT_EQ(run.exitStatus, 64);
        // rfind at position 0 matches only at the start, so the message must begin with the
        // program name, the option, the file path and the error.
        EXPECT_EQ(run.err.rfind("vela-sim: --devices " + path + ": " + c.says, 0), 0u) << run.err;
    }
    // The help text must list the miswire key among those the devices file accepts.
    const auto help = test::runProgram("vela-sim", {"--help"}, 10);
    EXPECT_TRUE(contains(help.out, "\"miswire\"")) << help.out;
}

} // namespace
} // namespace korvan
