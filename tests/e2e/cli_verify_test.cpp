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
#include "support/LinkProjects.h"
#include "support/TempDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvan {
namespace {

using test::join;
using test::runKorvanctl;
using test::SimProcess;

// A project that keeps the simulator at 127.0.0.1, with an optional change.
std::string saveProject(const test::TempDir& dir, const std::string& name, GatewayModel model,
                        const std::function<void(CProductTarn&)>& change = {}) {
    AppState state;
    CProductTarn product;
    startProduct(state, product, model);
    test::fillRoundTripProject(product);
    // Only TCP models get the simulator's address; a serial model is reached through the --serial
    // pseudo-terminal given at run time.
    if (isTcpModel(model))
        product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
    if (change)
        change(product);
    const std::string path = dir.file(name);
    // EXPECT rather than ASSERT, so the path is still returned when saving fails and the later
    // commands show the error.
    EXPECT_TRUE(saveToFile(product, path).ok);
    return path;
}

void changeReceiveLength(CProductTarn& product) {
    // Sets the first command of channel 0's first node to 30; changedLine shows its default from
    // fillRoundTripProject is 24.
    product.channel(0)->currentNodes().at(0)->commandAt(0)->setItemInt(command_item::ReceiveLengthBytes, 30);
}

// Tab-separated path, first file's value, second file's value; channel index 0 is printed as
// Channel1.
const std::string changedLine =
    "Channel1 / Node(0) / Command ID3 / Length of Receiving Data (BYTE)\t24\t30\n";

TEST(CliDiff, TwoProjectFiles) {
    test::TempDir dir;
    const std::string a = saveProject(dir, "a.xml", GatewayModel::Vela3hTcp);
    // A node's name is not a compared value, so this project must diff as equal to a.
    const std::string same = saveProject(dir, "same.xml", GatewayModel::Vela3hTcp, [](CProductTarn& p) {
        p.channel(0)->currentNodes().at(0)->setNodeName("Flow meter");
    });
    const std::string b = saveProject(dir, "b.xml", GatewayModel::Vela3hTcp, changeReceiveLength);

    const auto agree = runKorvanctl({"diff", a, same});
    EXPECT_EQ(agree.exitStatus, 0) << agree.err;
    EXPECT_EQ(agree.out, "");
    const auto differ = runKorvanctl({"diff", a, b});
    // Exactly one changed value gives status 21, the line on stdout and a count of 1 on stderr; a
    // missing file gives 65 and a lone argument 64.
    EXPECT_EQ(differ.exitStatus, 21) << differ.err;
    EXPECT_EQ(differ.out, changedLine);
    EXPECT_EQ(differ.err, "korvanctl: '" + a + "' and '" + b + "' differ in 1 value\n");
    const auto missing = runKorvanctl({"diff", a, dir.file("none.xml")});
    EXPECT_EQ(missing.exitStatus, 65);
    EXPECT_EQ(runKorvanctl({"diff", a}).exitStatus, 64);
}

struct LinkCase {
    GatewayModel model;
    std::vector<std::string> simArguments;
    bool serial;
};

// Serial cases use the simulator's pseudo-terminal and TCP cases its tcpLink arguments.
std::vector<std::string> linkOf(const SimProcess& sim, bool serial) {
    return serial ? std::vector<std::string>{"--serial", sim.value("pty")} : sim.tcpLink();
}

// verify agrees with diff on the same pair, over each model's own link.
TEST(CliVerify, HoldsAfterADownloadAndAgreesWithDiff) {
    const LinkCase cases[] = {
        {GatewayModel::Vela1hTcp, {"--model", "vela-1h-tcp"}, false},
        {GatewayModel::Vela3hTcp, {"--model", "vela-3h-tcp"}, false},
        {GatewayModel::Vela3hRtu, {"--model", "vela-3h-rtu", "--pty"}, true},
    };
    for (const LinkCase& c : cases) {
        // Names the model in each failure message, since the three cases run in one test.
        SCOPED_TRACE(std::string(modelName(c.model)));
        test::TempDir dir;
        const std::string project = saveProject(dir, "plant.xml", c.model);
        const std::string changed = saveProject(dir, "changed.xml", c.model, changeReceiveLength);
        SimProcess sim(c.simArguments);
        ASSERT_TRUE(sim.ready());
        const auto link = linkOf(sim, c.serial);
        const auto downloaded = runKorvanctl(join({"download", project}, link));
        ASSERT_EQ(downloaded.exitStatus, 0) << downloaded.err;

        const auto holds = runKorvanctl(join({"verify", project}, link));
        EXPECT_EQ(holds.exitStatus, 0) << holds.err;
        EXPECT_EQ(holds.out, "");
        EXPECT_EQ(holds.err, "korvanctl: the gateway holds '" + project + "'\n");

        const auto differs = runKorvanctl(join({"verify", changed}, link));
        EXPECT_EQ(differs.exitStatus, 21) << differs.err;
        // verify puts the project's value first and the gateway's second, so it matches diff run
        // with changed first: 30 then 24.
        const auto diff = runKorvanctl({"diff", changed, project});
        EXPECT_EQ(differs.out, diff.out);
        EXPECT_EQ(differs.out,
                  "Channel1 / Node(0) / Command ID3 / Length of Receiving Data (BYTE)\t30\t24\n");
    }
}

TEST(CliVerify, AFailedReadGivesTheLinksCode) {
    test::TempDir dir;
    const std::string project = saveProject(dir, "plant.xml", GatewayModel::Vela3hTcp);
    // --refuse makes the simulator refuse connections, so verify cannot read anything and ends
    // with status 13.
    SimProcess sim({"--model", "vela-3h-tcp", "--refuse"});
    ASSERT_TRUE(sim.ready());
    const auto failed = runKorvanctl(join({"verify", project}, sim.tcpLink()));
    EXPECT_EQ(failed.exitStatus, 13) << failed.err;
    EXPECT_NE(failed.err.find("korvanctl: the gateway's configuration could not be read to verify it\n"),
              std::string::npos)
        << failed.err;
}

TEST(CliDownload, BacksUpFirstVerifiesAfterAndRestores) {
    test::TempDir dir;
    const std::string first = saveProject(dir, "first.xml", GatewayModel::Vela3hTcp);
    const std::string second = saveProject(dir, "second.xml", GatewayModel::Vela3hTcp, changeReceiveLength);
    const std::string backup = dir.file("backup.xml");
    SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    const auto link = sim.tcpLink();
    ASSERT_EQ(runKorvanctl(join({"download", first}, link)).exitStatus, 0);

    // Without --reset the reset question is answered No. The expected stderr fixes the order:
    // backup, download, question, then the verify.
    const auto replaced = runKorvanctl(join({"download", second, "--backup", backup, "--verify"}, link));
    EXPECT_EQ(replaced.exitStatus, 0) << replaced.err;
    EXPECT_EQ(replaced.err, "korvanctl: the gateway's configuration was backed up to '" + backup +
                                "'\nDownload succeeded, whether to conduct remote reset?\n"
                                "korvanctl: answered No to the remote reset question (--reset answers Yes): "
                                "no reset was sent\nkorvanctl: the gateway holds '" +
                                second + "'\n");
    // The backup must equal first, the project that was on the gateway before second replaced it.
    EXPECT_EQ(runKorvanctl({"diff", backup, first}).exitStatus, 0) << "the backup holds what was there";

    // Restoring the backup with --verify must bring back first, which the last verify checks.
    const auto restored = runKorvanctl(join({"restore", backup, "--verify"}, link));
    EXPECT_EQ(restored.exitStatus, 0) << restored.err;
    EXPECT_NE(
        restored.err.find("korvanctl: the gateway's configuration was restored from '" + backup + "'\n"),
        std::string::npos)
        << restored.err;
    EXPECT_EQ(runKorvanctl(join({"verify", first}, link)).exitStatus, 0);
}

// What the gateway gives back after the download is not what it was sent: --verify tells.
TEST(CliDownload, VerifyAfterwardsTellsADifference) {
    test::TempDir dir;
    const std::string project = saveProject(dir, "plant.xml", GatewayModel::Vela3hRtu);
    // How many frames the download itself sends, from a run of its own.
    const std::string countLog = dir.file("count.log");
    {
        SimProcess sim({"--model", "vela-3h-rtu", "--pty", "--log", countLog});
        ASSERT_TRUE(sim.ready());
        ASSERT_EQ(runKorvanctl({"download", project, "--serial", sim.value("pty")}).exitStatus, 0);
    }
    const std::string frames = test::readFile(countLog);
    const auto downloadFrames = std::count(frames.begin(), frames.end(), '\n');
    ASSERT_GT(downloadFrames, 0);
    // The verify's fourth frame, after the identification, the network block and the channel
    // record, asks for the first command: its record comes back as rubbish, which a basic
    // record is not checked against.
    SimProcess sim({"--model", "vela-3h-rtu", "--pty", "--garbage-at", std::to_string(downloadFrames + 4)});
    ASSERT_TRUE(sim.ready());
    const auto downloaded = runKorvanctl({"download", project, "--serial", sim.value("pty"), "--verify"});
    // The spoiled record shows as a difference (status 21), with a Channel1 line on stdout.
    EXPECT_EQ(downloaded.exitStatus, 21) << downloaded.err;
    EXPECT_NE(downloaded.out.find("Channel1 / "), std::string::npos) << downloaded.out;
    EXPECT_NE(downloaded.err.find("korvanctl: the gateway differs from '" + project + "' in "),
              std::string::npos)
        << downloaded.err;
}

TEST(CliDownload, AFailedBackupDownloadsNothing) {
    test::TempDir dir;
    const std::string project = saveProject(dir, "plant.xml", GatewayModel::Vela3hTcp);
    const std::string backup = dir.file("backup.xml");
    const std::string log = dir.file("sim.log");
    // The first exchange reads the Ethernet block; the second, the first channel's record, is
    // answered by closing the connection.
    SimProcess sim({"--model", "vela-3h-tcp", "--close-at", "2", "--log", log});
    ASSERT_TRUE(sim.ready());
    const auto failed = runKorvanctl(join({"download", project, "--backup", backup}, sim.tcpLink()));
    EXPECT_EQ(failed.exitStatus, 13) << failed.err;
    EXPECT_NE(failed.err.find("korvanctl: the gateway's configuration could not be backed up: nothing was "
                              "downloaded\n"),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.err.find("Download succeeded"), std::string::npos);
    const std::string frames = test::readFile(log);
    // The leading "\n" lets the first log line match too, so each pattern is tested only at the
    // start of a frame line.
    for (const char* download : {"\n43 ", "\n44 ", "\n49 ", "\n00 00 00 06"})
        EXPECT_EQ(("\n" + frames).find(download), std::string::npos) << download << " in\n" << frames;
    // The log must not be empty, so the backup's reads did reach the simulator before it failed.
    EXPECT_FALSE(frames.empty());
    // The backup file must have no content after the failed read.
    EXPECT_EQ(test::readFile(backup), "") << "no backup file is left";
}

TEST(CliVerify, AWholePlant) {
    test::TempDir dir;
    const std::string project = saveProject(dir, "plant.xml", GatewayModel::Vela3hTcp);
    const std::string changed = saveProject(dir, "changed.xml", GatewayModel::Vela3hTcp, changeReceiveLength);
    const std::string rtu = saveProject(dir, "rtu.xml", GatewayModel::Vela3hRtu);
    SimProcess north({"--model", "vela-3h-tcp"});
    SimProcess south({"--model", "vela-3h-tcp"});
    SimProcess serial({"--model", "vela-3h-rtu", "--pty"});
    SimProcess refused({"--model", "vela-3h-tcp", "--refuse"});
    ASSERT_TRUE(north.ready() && south.ready() && serial.ready() && refused.ready());
    // Both TCP simulators get the same project, so south differs only because the inventory pairs
    // it with changed.xml.
    for (const SimProcess* sim : {&north, &south})
        ASSERT_EQ(runKorvanctl(join({"download", project}, sim->tcpLink())).exitStatus, 0);
    ASSERT_EQ(runKorvanctl({"download", rtu, "--serial", serial.value("pty")}).exitStatus, 0);
    // One inventory row: project, model, address with TCP port, then management port.
    auto line = [](const std::string& file, const SimProcess& sim, const char* model) {
        return file + "," + model + ",127.0.0.1:" + sim.value("tcp") + "," + sim.value("mgmt") + "\n";
    };
    const std::string inventory = dir.file("plant.csv");
    // Project names are relative to the inventory's folder; the output shows them as full paths.
    const std::string common = "# project, model, link\n" + line("plant.xml", north, "vela-3h-tcp") +
                               line("changed.xml", south, "vela-3h-tcp") + "rtu.xml,vela-3h-rtu," +
                               serial.value("pty") + "\n";
    test::writeFile(inventory, common);
    // With --jobs 2 the verdicts still come out in inventory order. One difference makes the run
    // end with status 21.
    const auto differs = runKorvanctl({"verify", "--inventory", inventory, "--jobs", "2"});
    EXPECT_EQ(differs.exitStatus, 21) << differs.err;
    const std::string southLink = "127.0.0.1:" + south.value("tcp");
    EXPECT_EQ(differs.out, project + "\t127.0.0.1:" + north.value("tcp") + "\tholds\n" + changed + "\t" +
                               southLink + "\tdiffers: 1\n" + rtu + "\t" + serial.value("pty") + "\tholds\n");
    EXPECT_EQ(differs.err, "korvanctl: 3 gateways: 2 hold, 1 differ, 0 failed\n");

    // Adding a refused gateway makes the status 1 instead of 21, and its row shows the connection
    // error.
    test::writeFile(inventory, common + line("plant.xml", refused, "vela-3h-tcp"));
    const auto failed = runKorvanctl({"verify", "--inventory", inventory});
    EXPECT_EQ(failed.exitStatus, 1) << failed.err;
    EXPECT_NE(
        failed.out.find("\tfailed: Connection fails, make sure the IP address and port number are correct!"),
        std::string::npos)
        << failed.out;

    // A row with fewer than three fields makes the whole inventory unusable, with status 65 and
    // the line number.
    test::writeFile(inventory, "plant.xml,vela-3h-tcp\n");
    const auto unusable = runKorvanctl({"verify", "--inventory", inventory});
    EXPECT_EQ(unusable.exitStatus, 65);
    EXPECT_EQ(unusable.err,
              "korvanctl: '" + inventory + "' line 1: expected PROJECT,MODEL,LINK[,MGMT-PORT]\n");
}

// An inventory that is no file is refused at once: a FIFO is not waited on, a device not read.
TEST(CliVerify, AnInventoryThatIsNoFileIsRefusedAtOnce) {
    test::TempDir dir;
    const std::string fifo = dir.file("plant.fifo");
    // The FIFO has no writer, so reading it would block; the test shows it is refused without
    // being opened for reading.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "it is a FIFO (named pipe), not a file"},
        {"/dev/zero", "it is a character device, not a file"},
        {dir.path(), "it is a folder, not a file"},
    };
    for (const auto& [path, says] : cases) {
        const auto run = runKorvanctl({"verify", "--inventory", path});
        EXPECT_EQ(run.exitStatus, 65) << path;
        EXPECT_EQ(run.err, "korvanctl: cannot read the inventory '" + path + "': " + says + "\n");
    }
}

// The verdict lines are cells a spreadsheet opens safely: a tab in a project's name is
// quoted, not taken for the next column.
TEST(CliVerify, AnInventorysVerdictLinesAreSafeCells) {
    test::TempDir dir;
    const std::string inventory = dir.file("plant.csv");
    test::writeFile(inventory, "a\tb.xml,vela-3h-tcp,127.0.0.1:1\n");
    const auto run = runKorvanctl({"verify", "--inventory", inventory});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // The path and the failed verdict are each wrapped in double quotes, so their tabs do not
    // split columns.
    EXPECT_EQ(run.out.rfind("\"" + dir.file("a\tb.xml") + "\"\t127.0.0.1:1\t\"failed: ", 0), 0u) << run.out;
}

} // namespace
} // namespace korvan
