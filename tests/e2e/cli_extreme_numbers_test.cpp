/*
 * Builds one project that holds out-of-range numbers in every length, address, offset, count and
 * channel timing item, then runs each korvanctl command that reads such a file against it and a
 * simulated gateway. extremeProject drives the model API: it starts a product, fills each channel
 * and a new node's commands with the number, gives two command ids segment records, adds one
 * ordinary command, and saves the XML. The test repeats this for three numbers inside one
 * SCOPED_TRACE each. It checks exit statuses, where the warnings go (map and modbus-read to
 * standard error, budget to standard output) and that they name the value as outside its range.
 */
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
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;
using test::join;
using test::runKorvanctl;

// Plain substring test, used on the captured standard output and error text.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A project whose every length, address, offset, count and channel parameter holds `number`,
// beside one command the gateway holds (so that modbus-read has a register to read): the
// numbers a file can hold and a gateway cannot.
std::string extremeProject(const test::TempDir& folder, const std::string& number) {
    AppState state;
    CProductTarn product;
    startProduct(state, product, GatewayModel::Vela3hTcp);
    for (CHartbus* channel : product.channels()) {
        // The channel's poll delay, response timeout, repetition and timeout count items all get
        // the number, so budget has a timing item to report as out of range.
        for (std::size_t item : {channel_item::DelayBetweenPolls, channel_item::ResponseTimeout,
                                 channel_item::MaximumRepetitions, channel_item::TimeoutCount})
            channel->itemAt(item)->setValue(number);
        COrlaNode* node = channel->addNode();
        // Each command three times over, so that every kind of warning reaches its cap.
        for (unsigned hart : {1u, 3u, 48u, 200u, 1u, 3u, 48u, 200u, 1u, 3u, 48u, 200u}) {
            // Each channel gets one new node, and the twelve commands go on that node.
            COrlaCommand* command = node->addHartCommand(product.registries(), hart);
            for (std::size_t item :
                 {SendMemoryStart, SendRegisterStart, SendLengthBytes, SendLengthWords, ReceiveMemoryStart,
                  ReceiveRegisterStart, ReceiveLengthBytes, ReceiveLengthWords})
                command->itemAt(item)->setValue(number);
            // Only ids 3 and 200 switch to Advanced mode and enable every segment record with the
            // number as offset, length and address; the enable count is set on record 0 alone.
            if (hart == 3u || hart == 200u) {
                command->itemAt(ConfigurationMode)->setValue("Advanced");
                for (std::size_t i = 0; i < SegmentRecordCount; ++i) {
                    COrlaItem* record = command->segmentRecord(i);
                    record->setSegmentEnabled(true);
                    record->setSegmentOffset(number);
                    record->setSegmentLength(number);
                    record->setSegmentAddress(number);
                }
                command->segmentRecord(0)->setSegmentEnableCount(number);
            }
        }
    }
    // Added after the loop on a second node of the first channel: the only command whose items
    // hold ordinary values.
    COrlaCommand* held = product.channel(0)->addNode()->addHartCommand(product.registries(), 1);
    held->setItemInt(SendMemoryStart, 3000);
    held->setItemInt(ReceiveMemoryStart, 0);
    held->setItemInt(ReceiveLengthBytes, 5);
    // The number is part of the name, so each value gets its own file, e.g.
    // extreme-2147483648.xml; EXPECT rather than ASSERT because gtest's fatal assertions need a
    // function returning void.
    const std::string path = folder.file("extreme" + number + ".xml");
    EXPECT_TRUE(saveToFile(product, path).ok);
    return path;
}

// Whatever the file holds, every command that builds the register map or the poll budget
// ends with warnings that name what the gateway cannot hold, and without a crash.
TEST(KorvanctlExtremeNumbers, EveryMapAndBudgetCommandWarnsAndEnds) {
    test::SimProcess sim({"--model", "vela-3h-tcp"});
    ASSERT_TRUE(sim.ready());
    test::TempDir folder;
    // The largest and smallest 32-bit signed values, then a large positive one; every command
    // below runs once per value.
    for (const std::string number : {"2147483647", "-2147483648", "10000000"}) {
        SCOPED_TRACE(number);
        const std::string project = extremeProject(folder, number);
        // E.g. " -2147483648 is outside ": the surrounding spaces keep the match from being part
        // of a longer number.
        const std::string outside = " " + number + " is outside ";

        const auto map = runKorvanctl({"map", project});
        EXPECT_EQ(map.exitStatus, 0) << map.err;
        EXPECT_TRUE(contains(map.err, "korvanctl: warning: Channel1 Node(0) Command ID1: ")) << map.err;
        EXPECT_TRUE(contains(map.err, outside)) << map.err;
        // An ellipsis followed by " and " is what the warnings end with once a kind has reached
        // its cap.
        EXPECT_TRUE(contains(map.err, "\u2026 and ")) << map.err;
        for (const char* out : {"map.json", "map.csv"}) {
            const auto written = runKorvanctl({"map", project, "-o", folder.file(out)});
            EXPECT_EQ(written.exitStatus, 0) << written.err;
        }
        const auto registers = runKorvanctl({"map", project, "--registers"});
        EXPECT_EQ(registers.exitStatus, 0) << registers.err;

        const auto exported = runKorvanctl({"export", project, "-o", folder.file("p.xlsx")});
        EXPECT_EQ(exported.exitStatus, 0) << exported.err;

        const auto budget = runKorvanctl({"budget", project});
        EXPECT_EQ(budget.exitStatus, 0) << budget.err;
        // Budget reports the range problem on standard output, with the allowed range 256~65535 in
        // the text.
        EXPECT_TRUE(contains(budget.out, "Channel1: Delay Between Polls" + outside + "its range (256~65535)"))
            << budget.out;
        // The printed budget must not hold this 64-bit figure anywhere.
        EXPECT_FALSE(contains(budget.out, "-9223372036854775808")) << budget.out;

        const auto check = runKorvanctl({"check", project});
        // The status must be neither negative nor zero: check runs to its end and reports the
        // project as failing.
        EXPECT_GE(check.exitStatus, 0) << check.err;
        EXPECT_NE(check.exitStatus, 0) << check.out;

        // A file compared with itself gives status 0 and no output at all, even with such values.
        const auto diff = runKorvanctl({"diff", project, project});
        EXPECT_EQ(diff.exitStatus, 0) << diff.out << diff.err;
        EXPECT_EQ(diff.out, "");

        // join appends the simulator's link arguments after the command; the read still has to
        // print the held command's Primary Variable, beside at least one warning.
        const auto read = runKorvanctl(join({"modbus-read", project, "--trust-project"}, sim.tcpLink()));
        EXPECT_EQ(read.exitStatus, 0) << read.err;
        EXPECT_TRUE(contains(read.err, "korvanctl: warning: ")) << read.err;
        EXPECT_TRUE(contains(read.out, "Primary Variable")) << read.out;
    }
}

} // namespace
} // namespace korvan
