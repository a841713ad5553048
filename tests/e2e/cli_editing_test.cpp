/*
 * Runs korvanctl as a separate program on project files built and saved in-process, checking its
 * exit status, its stderr and stdout text, and any project it writes, which is read back through
 * loadProject. The fixture builds a Vela3hTcp product whose three channels each hold one node with
 * commands 3 and 48 at their default addresses. check therefore finds overlaps, which automap must
 * remove. The exit statuses seen are 0 success, 11 mapping conflicts, 6 an empty item, 8 a value
 * the download cannot send, 1 a failed export, 64 bad usage and 65 a project that is unreadable or
 * does not match the model.
 */
#include "ProgramRun.h"
#include "app/AppState.h"
#include "app/ProjectLoad.h"
#include "app/StartSequence.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;
using test::runKorvanctl;

// A three-channel project whose commands all sit at the default addresses, so they overlap.
class KorvanctlEditing : public ::testing::Test {
protected:
    KorvanctlEditing() {
        startProduct(state, product, GatewayModel::Vela3hTcp);
        for (std::size_t c = 0; c < 3; ++c) {
            COrlaNode* node = product.channel(c)->addNode();
            for (unsigned number : {3u, 48u}) {
                COrlaCommand* command = node->addHartCommand(product.registries(), number);
                // The data bytes of each reply: 24 for command 3, 25 for command 48.
                command->setItemInt(ReceiveLengthBytes, number == 3 ? 24 : 25);
                // Only command 48 sends, 7 bytes; command 3 sends 0.
                command->setItemInt(SendLengthBytes, number == 48 ? 7 : 0);
            }
        }
    }

    std::string save(const std::string& name) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(saveToFile(product, path).ok);
        return path;
    }

    // Loads into a fresh AppState started for the same model, so the reloaded product is
    // independent of the fixture's.
    static void load(CProductTarn& result, const std::string& path) {
        AppState loadState;
        startProduct(loadState, result, GatewayModel::Vela3hTcp);
        test::ScriptedPrompt prompt;
        EXPECT_TRUE(loadProject(result, loadState, prompt, path).ok());
    }

    test::TempDir folder;
    AppState state;
    CProductTarn product;
};

TEST_F(KorvanctlEditing, CheckRefusesOverlapsAndAutomapLaysTheAddressesOut) {
    const std::string input = save("p.xml");
    // With all six receive ranges starting at 0 and the three command 48 send ranges at 3000, the
    // pairs come to 15 + 3 = 18 overlaps.
    const auto overlapping = runKorvanctl({"--model", "vela-3h-tcp", "check", input});
    EXPECT_EQ(overlapping.exitStatus, 11);
    // The program's message, then each overlap named: ten of the eighteen and a count of the rest.
    EXPECT_EQ(
        overlapping.err.rfind("Memory mapping has conflicts!\n"
                              "korvanctl: send memory 3000-3006 of Channel1 Node(0) Command ID48 overlaps "
                              "3000-3006 of Channel2 Node(0) Command ID48\n",
                              0),
        0u)
        << overlapping.err;
    EXPECT_NE(overlapping.err.find(
                  "korvanctl: receive memory 0-23 of Channel1 Node(0) Command ID3 overlaps 0-24 of "
                  "Channel1 Node(0) Command ID48\n"),
              std::string::npos)
        << overlapping.err;
    EXPECT_NE(
        overlapping.err.find("\nkorvanctl: ... and 8 more overlaps ('korvanctl automap' lays the addresses "
                             "out)\n"),
        std::string::npos)
        << overlapping.err;
    // 12 lines: the heading, ten named overlaps and the "and 8 more" line.
    EXPECT_EQ(std::count(overlapping.err.begin(), overlapping.err.end(), '\n'), 12);

    const std::string output = folder.file("mapped.xml");
    const auto mapped = runKorvanctl({"--model", "vela-3h-tcp", "automap", input, "-o", output});
    ASSERT_EQ(mapped.exitStatus, 0) << mapped.err;
    EXPECT_EQ(mapped.err, "Whether auto mapping address?\nAutomatic mapping is done!\n");
    // With -o, automap writes only the output, so the input still fails check.
    EXPECT_EQ(runKorvanctl({"--model", "vela-3h-tcp", "check", input}).exitStatus, 11); // input kept

    CProductTarn result;
    load(result, output);
    // Channel3's command 48 is laid out last. Its send starts after two 7-byte sends, at 3000 + 14
    // = 3014, and its receive after five replies, at 24 + 25 + 24 + 25 + 24 = 122. Registers are
    // half the byte address (1507 and 61), and 25 bytes take 13 words.
    const COrlaCommand* last = result.channel(2)->currentNodes().front()->commandAt(1);
    EXPECT_EQ(last->itemAt(SendMemoryStart)->value(), "3014");
    EXPECT_EQ(last->itemAt(SendRegisterStart)->value(), "1507");
    EXPECT_EQ(last->itemAt(ReceiveMemoryStart)->value(), "122");
    EXPECT_EQ(last->itemAt(ReceiveRegisterStart)->value(), "61");
    EXPECT_EQ(last->itemAt(ReceiveLengthWords)->value(), "13");
    const auto clean = runKorvanctl({"--model", "vela-3h-tcp", "check", output});
    EXPECT_EQ(clean.exitStatus, 0) << clean.err;
    EXPECT_EQ(clean.err, "");

    // Without -o the project file itself is rewritten.
    ASSERT_EQ(runKorvanctl({"--model", "vela-3h-tcp", "automap", input}).exitStatus, 0);
    EXPECT_EQ(runKorvanctl({"--model", "vela-3h-tcp", "check", input}).exitStatus, 0);
}

// --align keeps the order but starts every command's data on a register boundary.
TEST_F(KorvanctlEditing, AutomapAlignStartsEveryCommandOnARegister) {
    const std::string input = save("p.xml");
    const std::string output = folder.file("aligned.xml");
    const auto mapped = runKorvanctl({"--model", "vela-3h-tcp", "automap", input, "--align", "-o", output});
    ASSERT_EQ(mapped.exitStatus, 0) << mapped.err;
    EXPECT_EQ(mapped.err, "Whether auto mapping address?\nAutomatic mapping is done!\n");
    CProductTarn result;
    load(result, output);
    // Aligned starts round up to an even byte. Channel2's command 3 would receive from 24 + 25 =
    // 49 and starts at 50 instead. Channel3's command 48 sends at 3016, after Channel2's
    // 3008-3014.
    const struct {
        std::size_t channel;
        std::size_t command;
        const char* sendStart;
        const char* receiveStart;
        const char* receiveRegister;
    } expected[] = {
        {0, 1, "3000", "24", "12"},
        {1, 0, "3008", "50", "25"},
        {2, 1, "3016", "124", "62"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.receiveStart);
        const COrlaCommand* command = result.channel(e.channel)->currentNodes().front()->commandAt(e.command);
        EXPECT_EQ(command->itemAt(SendMemoryStart)->value(), e.sendStart);
        EXPECT_EQ(command->itemAt(ReceiveMemoryStart)->value(), e.receiveStart);
        EXPECT_EQ(command->itemAt(ReceiveRegisterStart)->value(), e.receiveRegister);
    }
    const auto clean = runKorvanctl({"--model", "vela-3h-tcp", "check", output});
    EXPECT_EQ(clean.exitStatus, 0) << clean.err;
}

// Command 1 takes 43 characters of 11 bits at 1200 bit/s on the line (394 ms); its request
// alone 14 (128 ms). Channel1 answers within its 1000 ms delay, or costs four attempts of
// 128 + 256 ms when silent, three rounds of which clear its data; Channel2's 256 ms delay is
// below that floor; Channel3 has no node.
TEST(KorvanctlBudget, PrintsOneAlignedLinePerChannel) {
    AppState state;
    CProductTarn product;
    startProduct(state, product, GatewayModel::Vela3hTcp);
    product.channel(0)->setItemInt(channel_item::DelayBetweenPolls, 1000);
    product.channel(0)->addNode()->addHartCommand(product.registries(), 1);
    CHartbus* multiDrop = product.channel(1);
    // Channel2 is set to multi-drop through both the NetworkMode choice and setMode.
    multiDrop->setItemChoice(channel_item::NetworkMode, 1);
    multiDrop->setMode(MultiDropMode);
    multiDrop->addNode()->addHartCommand(product.registries(), 1);
    // This command's Initialization output mode keeps it from being polled, so Channel2 counts 2
    // nodes but 1 polled.
    multiDrop->addNode()
        ->addHartCommand(product.registries(), 48)
        ->itemAt(OutputMode)
        ->setValue("Initialization");
    test::TempDir folder;
    const std::string path = folder.file("budget.xml");
    ASSERT_TRUE(saveToFile(product, path).ok);

    // budget is run without --model.
    const auto budget = runKorvanctl({"budget", path});
    ASSERT_EQ(budget.exitStatus, 0) << budget.err;
    // The commands receive nothing: warned about, the exit status unchanged.
    EXPECT_EQ(
        budget.err,
        "korvanctl: warning: Channel1 Node(0) Command ID1 receives 0 bytes: the PLC gets none of its data\n"
        "korvanctl: warning: Channel2 Node(1) Command ID1 receives 0 bytes: the PLC gets none of its data\n"
        "korvanctl: warning: Channel2 Node(2) Command ID48 receives 0 bytes: the PLC gets none of its "
        "data\n");
    EXPECT_EQ(
        budget.out,
        "Channel   Mode            Nodes  Polled  Best ms  Worst ms  Cleared after ms  Flags\n"
        "Channel1  Point-to-Point      1       1     1000      1537              4612  -\n"
        "Channel2  Multi-drop          2       1      394      1537              4612  Delay Between Polls "
        "256 ms is shorter than the 394 ms Node(1) Command ID1 takes on the line; Node(2) Command ID48 "
        "is not polled (Initialization): its value is only as fresh as its trigger\n"
        "Channel3  Point-to-Point      0       0        -         -                 -  -\n");
    // A missing project file exits with 65, as it does for check.
    EXPECT_EQ(runKorvanctl({"budget", folder.file("missing.xml")}).exitStatus, 65);
}

TEST_F(KorvanctlEditing, CheckReportsAnEmptyItemWithItsResultCode) {
    // Emptying the send start of Channel2's first command makes check exit with 6 and name the
    // item, then the channel, node and file.
    product.channel(1)->currentNodes().front()->commandAt(0)->itemAt(SendMemoryStart)->setValue("");
    const auto checked = runKorvanctl({"--model", "vela-3h-tcp", "check", save("empty.xml")});
    EXPECT_EQ(checked.exitStatus, 6);
    EXPECT_EQ(checked.err, "Command ID3 - Memory Starting Address of Sending Data data is empty\n"
                           "korvanctl: in Channel2 Node(0) of '" +
                               folder.file("empty.xml") + "'\n");
}

TEST_F(KorvanctlEditing, ExportWritesTheWorkbookOrRefusesATargetItCannotCreate) {
    const std::string input = save("p.xml");
    const std::string workbook = folder.file("p.xlsx");
    const auto exported = runKorvanctl({"--model", "vela-3h-tcp", "export", input, "-o", workbook});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    // An xlsx workbook is a ZIP archive, which begins with PK.
    EXPECT_EQ(test::readFile(workbook).substr(0, 2), "PK");

    const std::string nowhere = folder.file("absent/p.xlsx");
    const auto refused = runKorvanctl({"--model", "vela-3h-tcp", "export", input, "-o", nowhere});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "Document export failed, reason: the file has been opened\n");
    // A failed export leaves no file behind.
    EXPECT_FALSE(os::fileExists(nowhere));
}

TEST_F(KorvanctlEditing, BadProjectsAndBadUsageExitWithTheirCodesAndTouchNothing) {
    const std::string input = save("p.xml");
    const std::string garbage = folder.file("garbage.xml");
    test::writeFile(garbage, "not a project");
    const std::string before = test::readFile(input);
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
    } cases[] = {
        {{"--model", "vela-3h-tcp", "check", garbage}, 65},
        {{"--model", "vela-3h-tcp", "automap", garbage}, 65},
        {{"--model", "vela-3h-tcp", "export", garbage, "-o", folder.file("g.xlsx")}, 65},
        {{"--model", "vela-3h-tcp", "check", folder.file("missing.xml")}, 65},
        {{"--model", "vela-3h-rtu", "check", input}, 65},
        {{"new", "-o", folder.file("n.xml")}, 64},
        {{"--model", "vela-3h-tcp", "export", input}, 64},
        {{"--model", "vela-3h-tcp", "check"}, 64},
    };
    // Every case must explain itself on stderr. Afterwards the project and the garbage file are
    // unchanged, and neither output target exists.
    for (const auto& c : cases) {
        const auto run = runKorvanctl(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.arguments.back() << "\n" << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(test::readFile(input), before);
    EXPECT_EQ(test::readFile(garbage), "not a project");
    EXPECT_FALSE(os::fileExists(folder.file("g.xlsx")));
    EXPECT_FALSE(os::fileExists(folder.file("n.xml")));
}

// A segment offset no record can carry passed the check before; the download refused it,
// and so does the check now, with the same message.
TEST(KorvanctlCheck, RefusesAValueTheDownloadCannotSend) {
    test::TempDir folder;
    AppState state;
    CProductTarn product;
    // A Vela1hTcp product with one Command ID1, configuration choice 1, and its first segment
    // enabled with an offset of 2147483647, the largest 32-bit signed value.
    startProduct(state, product, GatewayModel::Vela1hTcp);
    COrlaCommand* command = product.channel(0)->addNode()->addHartCommand(product.registries(), 1);
    command->setItemChoice(ConfigurationMode, 1);
    command->segmentRecord(0)->setSegmentEnableCount("1");
    command->segmentRecord(0)->setSegmentLength("4");
    command->segmentRecord(0)->setSegmentOffset("2147483647");
    const std::string path = folder.file("p.xml");
    ASSERT_TRUE(saveToFile(product, path).ok);
    const auto run = runKorvanctl({"--model", "vela-1h-tcp", "check", path});
    // Exit status 8, with the download's 0~63 range in the message.
    EXPECT_EQ(run.exitStatus, 8);
    EXPECT_EQ(
        run.err,
        "Channel1, Node(0), Command ID1: segment 1 offset 2147483647 does not fit the download (0~63).\n");
}

} // namespace
} // namespace korvan
