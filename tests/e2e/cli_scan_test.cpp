// korvanctl scan against vela-sim: five devices on three channels, one at address 0, one at
// address 20, one channel empty.
#include "ProgramRun.h"
#include "SimProcess.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace korvan {
namespace {

using test::runKorvanctl;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reads a whole file into a string, so that parts of it can be searched for.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Channel 1: TT-101 at 0 (point-to-point); channel 2: PT-201 at 1, FT-202 at 2, XT-209 at 9
// and LT-203 at 20 (beyond the gateway's addresses); channel 3: nobody.
std::string fiveDevices(const test::TempDir& dir) {
    // Channel 2 lists LT-203 before XT-209, out of address order. Only TT-101 has a descriptor and
    // all four revisions, and FT-202's long tag begins with '='.
    const std::string path = dir.file("devices.json");
    std::ofstream(path) << R"({"devices": [
  {"channel": 1, "address": 0, "tag": "TT-101", "manufacturer": 38, "device_type": 7, "device_id": 4097,
   "long_tag": "Reactor inlet temperature", "descriptor": "REACTOR INLET",
   "revisions": {"universal": 7, "device": 3, "software": 2, "hardware": 1},
   "pv": {"value": 21.5, "unit": 32}},
  {"channel": 2, "address": 1, "tag": "PT-201", "manufacturer": 17, "device_type": 12, "device_id": 8193,
   "revisions": {"universal": 5}, "pv": {"value": 3.25, "unit": 7}},
  {"channel": 2, "address": 2, "tag": "FT-202", "manufacturer": 38, "device_type": 9, "device_id": 8194,
   "long_tag": "=Feed flow", "pv": {"value": 12.5, "unit": 19}},
  {"channel": 2, "address": 20, "tag": "LT-203", "manufacturer": 38, "device_type": 10, "device_id": 8195,
   "long_tag": "Tank level", "pv": {"value": 75, "unit": 57}},
  {"channel": 2, "address": 9, "tag": "XT-209", "manufacturer": 17, "device_type": 99, "device_id": 8201,
   "long_tag": "Spare analyser", "pv": {"value": 1, "unit": 32}}
]})";
    return path;
}

// Each test gets a fresh folder with the devices file in it. dir is declared before devices, so it
// already exists when the initializer of devices calls dir.file.
class KorvanctlScan : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string devices = fiveDevices(dir);
};

TEST_F(KorvanctlScan, TheSerialScanFindsEveryDeviceWithItsIdentityAndTags) {
    test::SimProcess sim({"--model", "vela-3h-rtu", "--pty", "--devices", devices, "--lifetime", "120"});
    ASSERT_TRUE(sim.ready());
    const std::string json = dir.file("scan.json");
    const std::string csv = dir.file("scan.csv");
    // All 64 addresses, beyond the gateway's 0-15, with a JSON document and a CSV list written
    // besides the table.
    const auto scanned = runKorvanctl({"--model", "vela-3h-rtu", "--serial", sim.value("pty"), "scan",
                                       "--addresses", "0-63", "-o", json, "--export-csv", csv},
                                      120);
    ASSERT_EQ(scanned.exitStatus, 0) << scanned.out << scanned.err;
    const std::string& table = scanned.out;
    // The channel counts: one, four (LT-203 at 20 falls within 0-63), and none.
    EXPECT_TRUE(contains(table, "Channel1: 1 device(s)")) << table;
    EXPECT_TRUE(contains(table, "Channel2: 4 device(s)")) << table;
    EXPECT_TRUE(contains(table, "Channel3: 0 device(s)")) << table;
    EXPECT_TRUE(contains(table, "Reactor inlet temperature")) << table;
    // The manufacturer by name through Makerlex, the revisions and the unique identifier.
    EXPECT_TRUE(contains(table, "26-07-001001")) << table;
    // TT-101's revisions in the order universal, device, software, hardware: 7, 3, 2 and 1.
    EXPECT_TRUE(contains(table, "rev 7.3.2.1")) << table;
    // LT-203 at 20 is listed, with a warning rather than a refusal.
    EXPECT_TRUE(contains(table, " 20  LT-203")) << table;
    EXPECT_TRUE(contains(scanned.err, "Channel2 address 20: the gateway polls addresses 0-15 only"))
        << scanned.err;
    // Addresses within 0-15, such as TT-101's 0, get no warning.
    EXPECT_FALSE(contains(scanned.err, "Channel1 address")) << scanned.err;

    // The instrument list: the devices found, each with command 3.
    const std::string list = readFile(csv);
    // The list's header, with CRLF line ends.
    EXPECT_TRUE(list.starts_with("channel,polling address,tag,commands,long tag,manufacturer,device type,"
                                 "revisions,unique identifier,descriptor\r\n"))
        << list;
    EXPECT_TRUE(contains(list, "\r\n1,0,TT-101,3,Reactor inlet temperature,")) << list;
    EXPECT_TRUE(contains(list, ",26-07-001001,REACTOR INLET\r\n")) << list;
    EXPECT_TRUE(contains(list, "\r\n2,2,FT-202,3,'=Feed flow,")) << list; // kept from being a formula
    EXPECT_TRUE(contains(list, "\r\n2,20,LT-203,3,Tank level,")) << list;
    // The header plus the five devices, LT-203 among them: six line ends.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1 + 5);

    const std::string document = readFile(json);
    EXPECT_TRUE(contains(document, "\"address\": 9, \"answered\": true, \"tag\": \"XT-209\"")) << document;
    EXPECT_TRUE(contains(document, "\"device_id\": 8195")) << document;
    EXPECT_TRUE(contains(document, "\"beyond_gateway\": true")) << document;
    // Addresses without a device are kept as unanswered entries.
    EXPECT_TRUE(contains(document, "\"address\": 1, \"answered\": false}")) << document;
    // 64 addresses on each of the three channels.
    std::size_t tried = 0;
    // Every address tried has an "answered" key, whether answered or not, so counting the keys
    // counts the addresses.
    for (std::size_t at = document.find("\"answered\""); at != std::string::npos;
         at = document.find("\"answered\"", at + 1))
        ++tried;
    // 3 × 64 = 192.
    EXPECT_EQ(tried, 3u * 64);
    EXPECT_TRUE(contains(document, "\"failure\": null")) << document;
}

// Create Nodes, then download, then modbus-read: each device's primary variable, named by its tag.
TEST_F(KorvanctlScan, ANewProjectFromTheScanReadsEachDevicesPrimaryVariable) {
    test::SimProcess sim(
        {"--model", "vela-3h-rtu", "--pty", "--devices", devices, "--speed", "1000", "--lifetime", "120"});
    ASSERT_TRUE(sim.ready());
    const std::vector<std::string> serial{"--model", "vela-3h-rtu", "--serial", sim.value("pty")};
    const std::string project = dir.file("found.xml");
    // The scan writes the project, which is then shown, downloaded and read.
    const auto scanned = runKorvanctl(test::join(serial, {"scan", "--project-out", project}), 60);
    ASSERT_EQ(scanned.exitStatus, 0) << scanned.err;
    // show is given no --model here.
    const auto shown = runKorvanctl({"show", project});
    ASSERT_EQ(shown.exitStatus, 0) << shown.err;
    // The project is downloaded over the configuration pseudo-terminal, then read over the
    // separate Modbus one.
    const auto download = runKorvanctl(test::join(serial, {"download", project, "--no-reset"}), 60);
    ASSERT_EQ(download.exitStatus, 0) << download.err;
    const std::vector<std::string> modbus{"--serial", sim.value("modbus-pty")};
    const std::vector<std::string> expected{"TT-101 Primary Variable,", "PT-201 Primary Variable,",
                                            "FT-202 Primary Variable,", "XT-209 Primary Variable,"};
    std::string out;
    std::vector<std::string> missing = expected;
    // Up to ten reads until every tag appears; only the last output is judged.
    for (int attempt = 0; attempt < 10 && !missing.empty(); ++attempt) {
        const auto read = runKorvanctl(test::join({"modbus-read", project, "--csv"}, modbus), 60);
        ASSERT_EQ(read.exitStatus, 0) << read.err;
        out = read.out;
        missing.clear();
        for (const std::string& row : expected)
            if (!contains(out, row))
                missing.push_back(row);
    }
    EXPECT_TRUE(missing.empty()) << out;
    // TT-101's 21.5 with unit 32 shows as Degrees Celsius, at registers 2-4.
    EXPECT_TRUE(contains(out, "TT-101 Primary Variable,2-4,IEEE 754 float,21.5,Degrees Celsius,")) << out;
    EXPECT_TRUE(contains(out, "PT-201 Primary Variable,")) << out;
    // PT-201's 3.25 with unit 7 shows as bars.
    EXPECT_TRUE(contains(out, ",3.25,bars,")) << out;
    EXPECT_FALSE(contains(out, "LT-203")) << out; // at 20 the gateway cannot poll it
}

// Check Devices against a project whose nodes expect two devices the other way round and one
// device that is not there.
TEST_F(KorvanctlScan, TheCheckFindsASwappedPairAndAMissingDevice) {
    test::SimProcess sim({"--model", "vela-3h-rtu", "--pty", "--devices", devices, "--lifetime", "60"});
    ASSERT_TRUE(sim.ready());
    const std::string list = dir.file("drawings.csv");
    // Against the simulator, the list swaps FT-202 and PT-201 (the simulator has PT-201 at 1 and
    // FT-202 at 2). It also expects LT-207 at 7, where no device is, and carries an extra area
    // column.
    std::ofstream(list) << "tag,channel,polling address,area\n"
                           "TT-101,1,0,North\n"
                           "FT-202,2,1,South\n"
                           "PT-201,2,2,South\n"
                           "XT-209,2,9,South\n"
                           "LT-207,2,7,South\n";
    const std::string project = dir.file("drawings.xml");
    const auto made = runKorvanctl({"--model", "vela-3h-rtu", "new", "--instruments", list, "-o", project});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    const std::vector<std::string> serial{"--model", "vela-3h-rtu", "--serial", sim.value("pty")};
    // The check runs against the project and against the list itself; both must exit 21 and print
    // the same lines.
    for (const std::string& against : {project, list}) {
        const auto checked = runKorvanctl(test::join(serial, {"scan", "--check", against}), 60);
        EXPECT_EQ(checked.exitStatus, 21) << checked.err;
        for (const char* line :
             {"Channel1 Node(0) TT-101: found\n", "Channel2 Node(1): expected FT-202, found PT-201\n",
              "Channel2 Node(1) FT-202: found at Channel2 address 2\n",
              "Channel2 Node(2): expected PT-201, found FT-202\n",
              "Channel2 Node(2) PT-201: found at Channel2 address 1\n",
              "Channel2 Node(7) LT-207: missing, no device answers at address 7\n",
              "Channel2 Node(9) XT-209: found\n"})
            EXPECT_TRUE(contains(checked.out, line)) << line << "\n" << checked.out;
    }
    // The project as it is on the loop passes.
    const std::string right = dir.file("right.xml");
    // A project written by a scan describes the loop as it is, so checking against it exits 0.
    ASSERT_EQ(runKorvanctl(test::join(serial, {"scan", "--project-out", right}), 60).exitStatus, 0);
    const auto passed = runKorvanctl(test::join(serial, {"scan", "--check", right}), 60);
    EXPECT_EQ(passed.exitStatus, 0) << passed.out << passed.err;
}

TEST_F(KorvanctlScan, ABadInstrumentListWritesNothing) {
    const std::string list = dir.file("bad.csv");
    std::ofstream(list) << "channel,polling address,tag\n1,0,TT-101\n2,16,PT-201\n";
    const std::string project = dir.file("never.xml");
    const auto refused =
        runKorvanctl({"--model", "vela-3h-tcp", "new", "--instruments", list, "-o", project});
    // Exit 65, and the project file must not be created.
    EXPECT_EQ(refused.exitStatus, 65);
    EXPECT_TRUE(contains(refused.err, "line 3: the polling address \"16\" is not one of 0-15"))
        << refused.err;
    EXPECT_FALSE(std::ifstream(project).good());
}

TEST_F(KorvanctlScan, OnlyTheGatewaysAddressesByDefault) {
    test::SimProcess sim({"--model", "vela-3h-rtu", "--pty", "--devices", devices, "--lifetime", "60"});
    ASSERT_TRUE(sim.ready());
    const auto scanned = runKorvanctl(
        {"--model", "vela-3h-rtu", "--serial", sim.value("pty"), "scan", "--channel", "2", "--csv"}, 60);
    ASSERT_EQ(scanned.exitStatus, 0) << scanned.err;
    EXPECT_EQ(std::count(scanned.out.begin(), scanned.out.end(), '\n'), 1 + 16) << scanned.out;
    EXPECT_TRUE(contains(scanned.out, "2,1,PT-201,")) << scanned.out;
    // LT-203 at 20 is not tried.
    EXPECT_FALSE(contains(scanned.out, "LT-203")) << scanned.out;
}

TEST_F(KorvanctlScan, BadOptionsAreUsageErrors) {
    struct Case {
        std::vector<std::string> words;
        const char* reason;
    };
    // Options added after scan: addresses beyond 0-15, a fourth channel, both formats, and an
    // output name without a known suffix. Each must exit 64 with its reason.
    for (const Case& c : {Case{{"--addresses", "0-31"}, "--addresses is 0-15"},
                          Case{{"--channel", "4"}, "--channel needs channel numbers from 1 to 3"},
                          Case{{"--json", "--csv"}, "exclude each other"},
                          Case{{"-o", "scan.txt"}, "ending in .csv or .json"}}) {
        std::vector<std::string> words{"--model", "vela-3h-rtu", "--serial", "/dev/null", "scan"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const auto refused = runKorvanctl(words);
        EXPECT_EQ(refused.exitStatus, 64) << refused.err;
        EXPECT_TRUE(contains(refused.err, c.reason)) << refused.err;
    }
}

} // namespace
} // namespace korvan

namespace korvan {
namespace {

// The TCP scan: the gateway's configuration read first, then the scan with its scan
// configurations, then the gateway must hold exactly what it held before.
class KorvanctlTcpScan : public KorvanctlScan {
protected:
    // The project the gateway holds before the scan, and the scan's run.
    void scanAndVerify(const std::vector<std::string>& faults, bool scanSucceeds) {
        // The fault options are appended to the simulator's arguments; an empty list adds none.
        std::vector<std::string> simArguments{"--model", "vela-3h-tcp", "--devices",
                                              devices,   "--lifetime",  "120"};
        simArguments.insert(simArguments.end(), faults.begin(), faults.end());
        test::SimProcess sim(simArguments);
        ASSERT_TRUE(sim.ready());
        const std::vector<std::string> model{"--model", "vela-3h-tcp"};
        // What the gateway holds before the scan.
        const std::string project = dir.file("before.xml");
        // Uploads what the gateway holds into before.xml, the reference for verify at the end.
        const auto before =
            runKorvanctl(test::join(test::join(model, sim.tcpLink()), {"upload", "-o", project}), 60);
        ASSERT_EQ(before.exitStatus, 0) << before.err;
        const std::string backups = dir.file("backups");
        // --interrupt-polling is given, since the TCP scan is refused without it, and
        // --backup-folder names the folder for the backup.
        const auto scanned =
            runKorvanctl(test::join(test::join(model, sim.tcpLink()),
                                    {"scan", "--interrupt-polling", "--backup-folder", backups, "--csv"}),
                         120);
        if (scanSucceeds) {
            ASSERT_EQ(scanned.exitStatus, 0) << scanned.out << scanned.err;
            // In this CSV the column after the tag is empty for each device.
            EXPECT_TRUE(contains(scanned.out, "1,0,TT-101,,")) << scanned.out;
            EXPECT_TRUE(contains(scanned.out, "2,9,XT-209,,")) << scanned.out;
            EXPECT_TRUE(contains(scanned.out, "2,1,PT-201,,")) << scanned.out;
            EXPECT_TRUE(contains(scanned.out, "2,2,FT-202,,")) << scanned.out;
            // Channel 1 has no device at address 1, so that row carries only "no answer".
            EXPECT_TRUE(contains(scanned.out, "1,1,,,,,,,,no answer")) << scanned.out;
            EXPECT_FALSE(contains(scanned.out, "LT-203")) << scanned.out; // at 20: not polled
            EXPECT_TRUE(contains(scanned.out, "26-07-001001")) << scanned.out;
            // A header plus 16 addresses on each of the three channels: 1 + 48 = 49 line ends.
            EXPECT_EQ(std::count(scanned.out.begin(), scanned.out.end(), '\n'), 1 + 3 * 16) << scanned.out;
        } else {
            // With a fault, only a nonzero exit status is required.
            EXPECT_NE(scanned.exitStatus, 0) << scanned.out << scanned.err;
        }
        // Whether or not the scan succeeded, the restore and the backup must both be reported.
        EXPECT_TRUE(contains(scanned.err, "the gateway holds its configuration again")) << scanned.err;
        EXPECT_TRUE(contains(scanned.err, "backed up to '" + backups)) << scanned.err;
        // The gateway holds the configuration it held before.
        const auto verified =
            runKorvanctl(test::join(test::join(model, sim.tcpLink()), {"verify", project}), 60);
        EXPECT_EQ(verified.exitStatus, 0) << verified.out << verified.err;
    }
};

TEST_F(KorvanctlTcpScan, FindsTheDevicesAndLeavesTheGatewayAsItWas) {
    // No fault options: the scan must succeed.
    scanAndVerify({}, true);
}

TEST_F(KorvanctlTcpScan, AFaultMidwayStillRestoresTheGateway) {
    // With --close-at 40 the scan fails, yet the gateway must still be restored and pass the
    // verify.
    scanAndVerify({"--close-at", "40"}, false);
}

// A gateway that goes silent midway cannot be given its configuration back: that is said loudly,
// with the backup's path, and the exit status tells it apart.
TEST_F(KorvanctlTcpScan, ARestoreThatFailsNamesTheBackup) {
    test::SimProcess sim(
        {"--model", "vela-3h-tcp", "--devices", devices, "--lifetime", "60", "--silent-from", "30"});
    ASSERT_TRUE(sim.ready());
    const std::string backups = dir.file("backups");
    const auto scanned = runKorvanctl(test::join(test::join({"--model", "vela-3h-tcp"}, sim.tcpLink()),
                                                 {"scan", "--interrupt-polling", "--backup-folder", backups}),
                                      120);
    // Exit 24 marks the failed restore and sets it apart from the other statuses.
    EXPECT_EQ(scanned.exitStatus, 24) << scanned.out << scanned.err;
    // The backup's path is the backup folder, then the model name and the gateway's address.
    EXPECT_TRUE(
        contains(scanned.err, "The gateway's configuration could not be restored after the scan: it is kept "
                              "in " +
                                  backups + "/Vela-3H-TCP_127.0.0.1-"))
        << scanned.err;
    // The success message of the restore must not appear.
    EXPECT_FALSE(contains(scanned.err, "holds its configuration again")) << scanned.err;
}

// The TCP scan without --interrupt-polling is a usage error that says the PLC's data stops and
// names the option.
TEST_F(KorvanctlTcpScan, TheScanThatStopsThePlcsDataMustBeAskedFor) {
    test::SimProcess sim({"--model", "vela-3h-tcp", "--lifetime", "30"});
    ASSERT_TRUE(sim.ready());
    const auto refused =
        runKorvanctl(test::join({"--model", "vela-3h-tcp"}, test::join(sim.tcpLink(), {"scan"})));
    EXPECT_EQ(refused.exitStatus, 64);
    EXPECT_TRUE(contains(refused.err, "stops its data for the PLC for about")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "give --interrupt-polling")) << refused.err;
}

} // namespace
} // namespace korvan
