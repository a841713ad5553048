/*
 * Runs the vela-sim program as a child process and checks how it refuses what it cannot use: bad
 * command-line values, ports that are already taken, faulty device files and device paths that are
 * not files. It also checks what --help lists. Each test is table-driven and calls runProgram once
 * per case. It then compares the exit status, the start or whole of standard error, and whether
 * standard output stayed empty. Refused options and device files exit with 64, and a failed listen
 * exits with 1. The port test relies on a first SimProcess keeping its ports open while later runs
 * ask for the same ones.
 */
#include "ProgramRun.h"
#include "SimProcess.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvan {
namespace {

using test::runProgram;
using test::SimProcess;

// Only presence matters, not position, for the usage line and the help text.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A refused command line names the option and the value, and starts nothing.
TEST(VelaSimOptions, ARefusedOptionIsNamedWithItsValue) {
    // Each case gives the arguments and the exact first line of the error. The first argument is
    // the trace label, so every case needs at least one argument.
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--tcp-port", "70000"}, "vela-sim: '70000' is not a port number for --tcp-port (0-65535)\n"},
        {{"--mgmt-port", "x"}, "vela-sim: 'x' is not a port number for --mgmt-port (0-65535)\n"},
        {{"--udp-port", "-1"}, "vela-sim: '-1' is not a port number for --udp-port (0-65535)\n"},
        {{"--lifetime", "ten"}, "vela-sim: 'ten' is not a number of seconds for --lifetime (0-65535)\n"},
        {{"--late-ms", "1.5"}, "vela-sim: '1.5' is not a number of milliseconds for --late-ms (0-65535)\n"},
        {{"--silent-from", "2x"},
         "vela-sim: '2x' is not an exchange number for --silent-from (0-1000000000)\n"},
        {{"--model", "vela-9h"},
         "vela-sim: unknown model 'vela-9h' for --model (vela-1h-tcp, vela-3h-tcp or "
         "vela-3h-rtu)\n"},
        {{"--bad-checksum-at"}, "vela-sim: --bad-checksum-at needs a value\n"},
        {{"--frobnicate"}, "vela-sim: unknown option '--frobnicate'\n"},
        {{"stray"}, "vela-sim: unexpected argument 'stray'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const auto run = runProgram("vela-sim", c.arguments, 10);
        EXPECT_EQ(run.exitStatus, 64);
        // rfind(c.says, 0) is 0 only when standard error begins with the expected line. The usage
        // text that may follow is checked only for presence.
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
        EXPECT_TRUE(contains(run.err, "usage: vela-sim"));
        // The test takes an empty standard output to mean that the simulator started nothing.
        EXPECT_TRUE(run.out.empty()) << "nothing started";
    }
}

// The ports the first simulator holds are asked for again, one option at a time, so each run meets
// an address in use and must name the protocol, the port and the option.
TEST(VelaSimOptions, APortItCannotHaveIsNamed) {
    SimProcess first({"--model", "vela-3h-tcp"});
    // Without a ready first process there is no taken port to collide with, so the test stops
    // here.
    ASSERT_TRUE(first.ready());
    const struct {
        const char* option;
        std::string port;
        std::string says;
    } cases[] = {
        {"--tcp-port", first.value("tcp"), "TCP port " + first.value("tcp") + " (--tcp-port)"},
        {"--mgmt-port", first.value("mgmt"), "TCP port " + first.value("mgmt") + " (--mgmt-port)"},
        {"--udp-port", first.value("udp"), "UDP port " + first.value("udp") + " (--udp-port)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // --lifetime 1 limits a run that does start to one second, since the error messages give
        // that option in seconds.
        const auto run = runProgram("vela-sim", {c.option, c.port, "--lifetime", "1"}, 10);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "vela-sim: cannot listen on 127.0.0.1 " + c.says + ": Address already in use\n");
    }
}

// A device file vela-sim cannot use is named with what is wrong in it, and nothing starts.
TEST(VelaSimOptions, AFaultyDeviceFileIsNamedWithItsFault) {
    test::TempDir dir;
    // The cases cover several kinds of fault: JSON syntax, unknown keys at each level, missing and
    // out-of-range fields, and a second device at the same channel and address. They also cover
    // number edges. 1e999 already fails in the parser. 1e300 parses, then is refused by range and
    // printed as 1e+300. The largest unsigned and smallest signed 64-bit integers are refused as
    // addresses outside 0-63.
    const struct {
        const char* text;
        std::string says;
    } cases[] = {
        {"{\"devices\": [", "is not JSON: parse error at line 1, column 14"},
        {"[]", "the file is not an object"},
        {"{\"device\": []}", "the file.device is not a key vela-sim knows"},
        {"{\"devices\": [{\"address\": 0}]}", "devices[0] has no \"channel\""},
        {"{\"devices\": [{\"channel\": 4, \"address\": 0}]}", "devices[0].channel 4 is out of range (1-3)"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0.5}]}", "devices[0].address is not a whole number"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"tag\": \"lower~case\"}]}",
         "devices[0].tag \"lower~case\" is not a HART tag (at most 8 characters of packed ASCII)"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"pv\": {\"value\": \"hot\"}}]}",
         "devices[0].pv.value is not a number"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"pv\": {\"unit\": 256}}]}",
         "devices[0].pv.unit 256 is out of range (0-255)"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"wave\": {\"period\": 5}}]}",
         "devices[0].wave.period is not a key vela-sim knows"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 3}, {\"channel\": 1, \"address\": 3}]}",
         "devices[1] puts a second device at channel 1 address 3"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"device_id\": 16777216}]}",
         "devices[0].device_id 16777216 is out of range (0-16777215)"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"long_tag\": "
         "\"123456789012345678901234567890123\"}]}",
         "devices[0].long_tag \"123456789012345678901234567890123\" is longer than 32 characters"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"long_tag\": \"\u20ac\"}]}",
         "devices[0].long_tag \"\u20ac\" has a character outside ISO Latin-1"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"descriptor\": \"a descriptor much too long\"}]}",
         "devices[0].descriptor \"a descriptor much too long\" is not a HART descriptor"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"revisions\": {\"hardware\": 32}}]}",
         "devices[0].revisions.hardware 32 is out of range (0-31)"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"revisions\": {\"firmware\": 1}}]}",
         "devices[0].revisions.firmware is not a key vela-sim knows"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"current\": 1e999}]}",
         "is not JSON: number overflow parsing '1e999' at line 1, column 54"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 18446744073709551615}]}",
         "devices[0].address 18446744073709551615 is out of range (0-63)"},
        {"{\"devices\": [{\"channel\": 1, \"address\": -9223372036854775808}]}",
         "devices[0].address -9223372036854775808 is out of range (0-63)"},
        {"{\"devices\": [{\"channel\": 1, \"address\": 0, \"current\": 1e300}]}",
         "devices[0].current 1e+300 is out of range (-100 to 100)"},
    };
    // One path is rewritten for every case, and std::ofstream truncates it, so each run reads only
    // its own case's text.
    const std::string path = dir.file("devices.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before vela-sim reads it.
        std::ofstream(path) << c.text;
        const auto run = runProgram("vela-sim", {"--devices", path, "--lifetime", "1"}, 10);
        EXPECT_EQ(run.exitStatus, 64);
        // Only the prefix is compared. For "[]" the error must begin "vela-sim: --devices <path>:
        // the file is not an object".
        EXPECT_EQ(run.err.rfind("vela-sim: --devices " + path + ": " + c.says, 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty()) << "nothing started";
    }
    // A path never created is refused with the system's error text in parentheses, and the whole
    // line is compared.
    const auto missing = runProgram("vela-sim", {"--devices", dir.file("none.json")}, 10);
    EXPECT_EQ(missing.exitStatus, 64);
    EXPECT_EQ(missing.err, "vela-sim: --devices " + dir.file("none.json") +
                               ": cannot be read (No such file or directory)\n");
}

// What is not a file is refused at once: a folder is not read, a FIFO is not waited on.
TEST(VelaSimOptions, ADeviceFileThatIsNoFileIsRefusedAtOnce) {
    test::TempDir dir;
    const std::string fifo = dir.file("devices.fifo");
    // The FIFO lives in the test's temporary folder; if it cannot be made, the test stops rather
    // than run without that case.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero gives a character device without the test having to make one.
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {dir.path(), "cannot be read (it is a folder, not a file)"},
        {fifo, "cannot be read (it is a FIFO (named pipe), not a file)"},
        {"/dev/zero", "cannot be read (it is a character device, not a file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto run = runProgram("vela-sim", {"--devices", c.path, "--lifetime", "1"}, 10);
        EXPECT_EQ(run.exitStatus, 64);
        // Unlike the device-file faults, these messages are matched in full, trailing newline
        // included.
        EXPECT_EQ(run.err, "vela-sim: --devices " + c.path + ": " + c.says + "\n");
        EXPECT_TRUE(run.out.empty()) << "nothing started";
    }
}

TEST(VelaSimOptions, ItsHelpExplainsEveryOptionAndFault) {
    const auto help = runProgram("vela-sim", {"--help"}, 10);
    EXPECT_EQ(help.exitStatus, 0);
    // Each option must start a help line of its own, indented by two spaces and followed by a
    // space.
    for (const char* option :
         {"--model MODEL", "--tcp-port PORT", "--mgmt-port PORT", "--udp-port PORT", "--pty",
          "--lifetime SECONDS", "--log FILE", "--silent-from N", "--bad-checksum-at N", "--truncate-at N",
          "--garbage-at N", "--close-at N", "--split-at N", "--late-at N", "--late-ms MS", "--refuse",
          "--version", "--devices FILE", "--speed FACTOR"}) {
        // Each option on a line of its own, with its explanation beside it.
        const std::size_t at = help.out.find("\n  " + std::string(option) + " ");
        ASSERT_NE(at, std::string::npos) << option << "\nin:\n" << help.out;
        // The search starts after the newline the match began on, so end is the close of the
        // option's own line.
        const std::size_t end = help.out.find('\n', at + 1);
        // end - at counts the newline and two-space indent too. For "--pty" (5 characters) it must
        // exceed 17, so the line needs at least 17 characters and a bare option name fails.
        EXPECT_GT(end - at, std::string(option).size() + 12) << option;
    }
    EXPECT_TRUE(contains(help.out, "counted from 1"));
    // The device file's form, the polling and the Modbus side are told too.
    for (const char* part : {"\"period_s\"", "\"Command Status\"", "function codes 3 and 4", "modbus-pty"})
        EXPECT_TRUE(contains(help.out, part)) << part;
    // -h after another option must print exactly the --help text, so help is recognised anywhere
    // on the command line.
    EXPECT_EQ(runProgram("vela-sim", {"--lifetime", "1", "-h"}, 10).out, help.out) << "--help anywhere";
}

} // namespace
} // namespace korvan
