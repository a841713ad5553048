/*
 * Tests autoMapAddresses on a product built as a Vela3hTcp gateway, answering its confirmation
 * question through a scripted prompt. Each test adds HART commands with chosen send and receive
 * byte lengths and runs the mapping, usually with Yes. It then reads back the text of the address
 * items: memory starts, register starts and word lengths, plus the segment addresses of Advanced
 * commands. The prompt's shown list records every message in order, so the tests also pin the
 * question, the overflow and empty-length warnings, and the closing message. Both the Packed and
 * RegisterAligned layouts are covered, including runs of each over whole sample projects.
 */
#include "base/Decimal.h"
#include "mapping/AutoMapping.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/ProductDescription.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"

#include <array>
#include <gtest/gtest.h>

namespace korvan {
namespace {

using namespace command_item;
using Strings = std::vector<std::string>;

// Tests compare the whole shown list, so these two texts must match exactly what autoMapAddresses
// shows.
const std::string question = "Whether auto mapping address?";
const std::string done = "Automatic mapping is done!";

class AutoMappingTest : public ::testing::Test {
protected:
    // The model sets the memory the expectations rest on, such as send memory beginning at address
    // 3000 and register 1500.
    explicit AutoMappingTest(GatewayModel model = GatewayModel::Vela3hTcp) { product.build(model); }

    // Each new command goes on the channel's first current node, and a node is created only when
    // the channel has none, so commands added to one channel share a node and are mapped in the
    // order added. Only the two byte lengths are set; the starts are left for the mapping to fill.
    COrlaCommand* addCommand(std::size_t channel, int sendLength, int receiveLength, unsigned number = 48) {
        CHartbus* bus = product.channel(channel);
        COrlaNode* node = bus->currentNodes().empty() ? bus->addNode() : bus->currentNodes().front();
        COrlaCommand* command = node->addHartCommand(product.registries(), number);
        command->setItemInt(SendLengthBytes, sendLength);
        command->setItemInt(ReceiveLengthBytes, receiveLength);
        return command;
    }

    // Queues a single Yes, expects the mapping to report success, and returns every message shown,
    // so callers can compare the whole sequence at once.
    std::vector<std::string> runYes(MappingLayout layout = MappingLayout::Packed) {
        prompt.answerNext(Answer::Yes);
        EXPECT_TRUE(autoMapAddresses(product, prompt, layout));
        return prompt.shown;
    }

    // Returns the stored text of the item at a command_item position, which is why every
    // expectation below is a string.
    static std::string item(const COrlaCommand* command, std::size_t position) {
        return command->itemAt(position)->value();
    }

    CProductTarn product;
    test::ScriptedPrompt prompt;
};

// Channel 0 receives 25 bytes at 0, which is 13 words (25 halved, rounded up), then 3 bytes at 25,
// so channel 1 continues at 28. Send bytes share one running counter from 3000, so the odd
// command's 7 bytes move channel 1's send start to 3007. A register start is the byte address
// halved and rounded down: 25 gives 12 and 3007 gives 1503.
TEST_F(AutoMappingTest, LaysCommandsOutAcrossChannelsWithRegistersAndWords) {
    COrlaCommand* first = addCommand(0, 0, 25);
    COrlaCommand* odd = addCommand(0, 7, 3);
    COrlaCommand* second = addCommand(1, 0, 25);
    EXPECT_EQ(runYes(), (Strings{question, done}));

    const struct {
        const COrlaCommand* command;
        const char* sendStart;
        const char* sendRegister;
        const char* sendWords;
        const char* receiveStart;
        const char* receiveRegister;
        const char* receiveWords;
    } expected[] = {
        {first, "3000", "1500", "0", "0", "0", "13"},
        {odd, "3000", "1500", "4", "25", "12", "2"},
        {second, "3007", "1503", "0", "28", "14", "13"},
    };
    for (const auto& e : expected) {
        // Labels each row by its two starts, so a failure shows which command it belongs to.
        SCOPED_TRACE(e.sendStart + std::string("/") + e.receiveStart);
        EXPECT_EQ(item(e.command, SendMemoryStart), e.sendStart);
        EXPECT_EQ(item(e.command, SendRegisterStart), e.sendRegister);
        EXPECT_EQ(item(e.command, SendLengthWords), e.sendWords);
        EXPECT_EQ(item(e.command, ReceiveMemoryStart), e.receiveStart);
        EXPECT_EQ(item(e.command, ReceiveRegisterStart), e.receiveRegister);
        EXPECT_EQ(item(e.command, ReceiveLengthWords), e.receiveWords);
    }
}

// The Advanced command reserves only its two enabled segments. The 2-byte segment lands at 10,
// right after the first command's 10 bytes, and the 4-byte one at 12. The next command then starts
// at 16, not at 10 plus the unused receive length of 99.
TEST_F(AutoMappingTest, AdvancedCommandGetsItsSegmentsLaidOutInsteadOfItsReceiveLength) {
    addCommand(0, 0, 10);
    COrlaCommand* advanced = addCommand(0, 0, 99);
    advanced->itemAt(ConfigurationMode)->setValue("Advanced");
    advanced->segmentRecord(0)->setSegmentEnableCount("2");
    advanced->segmentRecord(0)->setSegmentLength("2");
    advanced->segmentRecord(1)->setSegmentLength("4");
    COrlaCommand* after = addCommand(0, 0, 1);
    static_cast<void>(runYes());
    EXPECT_EQ(item(advanced, ReceiveMemoryStart), "10");
    EXPECT_EQ(advanced->segmentRecord(0)->segmentAddress(), "10");
    EXPECT_EQ(advanced->segmentRecord(1)->segmentAddress(), "12");
    EXPECT_EQ(item(after, ReceiveMemoryStart), "16");
}

// The checks run after each channel on the running counters, so a run-over repeats for every
// later channel; the receive limit is 2600 although the memory reaches 2999.
TEST_F(AutoMappingTest, OverflowIsReportedAfterEachChannelFromTheOneThatRanOver) {
    // The texts are compared as whole entries of the shown list, so they must match the mapping's
    // wording exactly.
    const std::string sendOverflow = "Data memory starting address to send overflow";
    const std::string receiveOverflow = "Starting address of memory to receive data overflow";
    const struct {
        const char* what;
        int sendBytes;
        int receiveBytes;
        Strings messages;
    } cases[] = {
        {"send exactly full", 2000, 0, {question, done}},
        {"one send byte over", 2001, 0, {question, sendOverflow, sendOverflow, done}},
        {"receive at its limit", 0, 2600, {question, done}},
        {"one receive byte over the limit", 0, 2601, {question, receiveOverflow, receiveOverflow, done}},
        {"both over: send is told", 2001, 2601, {question, sendOverflow, sendOverflow, done}},
    };
    // Each case builds its own product and prompt, so counters and messages from an earlier case
    // cannot carry over. The commands go on channel 1, and with three channels the check runs
    // after channels 1 and 2, which is why each overflow message appears twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProductTarn fresh;
        fresh.build(GatewayModel::Vela3hTcp);
        test::ScriptedPrompt run;
        COrlaNode* node = fresh.channel(1)->addNode();
        // Split the totals over commands that each stay within 0-255 bytes.
        for (int send = c.sendBytes, receive = c.receiveBytes; send > 0 || receive > 0;) {
            // For 2001 send bytes this makes nine commands, eight of 250 bytes and one of 1; once
            // one side has run out, it is given 0.
            COrlaCommand* command = node->addHartCommand(fresh.registries(), 48);
            command->setItemInt(SendLengthBytes, std::min(send, 250));
            command->setItemInt(ReceiveLengthBytes, std::min(receive, 250));
            send -= std::min(send, 250);
            receive -= std::min(receive, 250);
        }
        run.answerNext(Answer::Yes);
        // An overflow shows up only as messages; the call still returns true.
        EXPECT_TRUE(autoMapAddresses(fresh, run));
        EXPECT_EQ(run.shown, c.messages);
    }
}

TEST_F(AutoMappingTest, AnyAnswerButYesChangesNothing) {
    addCommand(0, 4, 4);
    // A mapping run would rewrite this non-default send start of 4000, so an unchanged product
    // description shows nothing was touched.
    addCommand(2, 4, 4)->itemAt(SendMemoryStart)->setValue("4000");
    const std::string before = test::describeProduct(product);
    // No and Cancel are both declines: only the question is shown, the call returns false and the
    // product stays as it was.
    for (Answer answer : {Answer::No, Answer::Cancel}) {
        test::ScriptedPrompt run;
        run.answerNext(answer);
        EXPECT_FALSE(autoMapAddresses(product, run));
        EXPECT_EQ(run.shown, Strings{question});
        // asked records question ids in order, so this also proves no second question followed.
        EXPECT_EQ(run.asked, std::vector{QuestionId::AutoMapAddresses});
        EXPECT_EQ(test::describeProduct(product), before);
    }
}

TEST_F(AutoMappingTest, NonNumericTextCountsAsZeroAndMissingLengthsSkipTheCommand) {
    COrlaCommand* garbled = addCommand(0, 0, 0);
    // Text that is not a number counts as zero, so the command's send words come out as "0".
    garbled->itemAt(SendLengthBytes)->setValue("x7");
    garbled->itemAt(ReceiveLengthBytes)->setValue("");
    COrlaCommand* shortCommand = addCommand(0, 5, 5);
    // Removes items from the end until ReceiveLengthBytes no longer exists. The mapping then
    // reports an empty receive length and skips this command.
    while (shortCommand->items().size() > ReceiveLengthBytes)
        static_cast<void>(shortCommand->removeItem(shortCommand->items().back()));
    // This command starts at 3000 and 0 because the garbled command counts as zero bytes and the
    // skipped short command adds none of its 5.
    COrlaCommand* last = addCommand(0, 1, 1);
    EXPECT_EQ(runYes(), (Strings{question, "Receive data length is empty!", done}));
    EXPECT_EQ(item(garbled, SendLengthWords), "0");
    EXPECT_EQ(item(shortCommand, SendMemoryStart), "3000");
    EXPECT_EQ(shortCommand->items().exactlyAt(ReceiveLengthBytes), nullptr);
    EXPECT_EQ(item(last, SendMemoryStart), "3000");
    EXPECT_EQ(item(last, ReceiveMemoryStart), "0");
}

TEST_F(AutoMappingTest, OnlyTheCurrentNetworkModesNodesAreMapped) {
    COrlaCommand* pointToPoint = addCommand(0, 4, 4);
    pointToPoint->itemAt(SendMemoryStart)->setValue("4444");
    // Switching channel 0 to MultiDropMode changes which nodes are current, so addCommand creates
    // a new node for the next command. The point-to-point command keeps its 4444 because only
    // current-mode nodes are mapped.
    product.channel(0)->setMode(MultiDropMode);
    COrlaCommand* multiDrop = addCommand(0, 4, 4);
    multiDrop->itemAt(SendMemoryStart)->setValue("4444");
    static_cast<void>(runYes());
    EXPECT_EQ(item(pointToPoint, SendMemoryStart), "4444");
    EXPECT_EQ(item(multiDrop, SendMemoryStart), "3000");
}

// Every command start is rounded up to an even byte. The first command's 25 receive bytes end at
// 24, so odd starts at 26; odd's 3 bytes end at 28, so advanced starts at 30. Odd's 7 send bytes
// move advanced to 3008, and advanced's 1 send byte moves second to 3010.
TEST_F(AutoMappingTest, RegisterAlignedLayoutStartsEveryCommandAndWideSegmentOnARegister) {
    COrlaCommand* first = addCommand(0, 0, 25);
    COrlaCommand* odd = addCommand(0, 7, 3);
    COrlaCommand* advanced = addCommand(0, 1, 99);
    advanced->itemAt(ConfigurationMode)->setValue("Advanced");
    advanced->segmentRecord(0)->setSegmentEnableCount("4");
    for (std::size_t i = 0; i < 4; ++i)
        advanced->segmentRecord(i)->setSegmentLength(std::array{"1", "4", "1", "2"}[i]);
    COrlaCommand* second = addCommand(1, 0, 25);
    EXPECT_EQ(runYes(MappingLayout::RegisterAligned), (Strings{question, done}));

    const struct {
        const COrlaCommand* command;
        const char* sendStart;
        const char* sendRegister;
        const char* receiveStart;
        const char* receiveRegister;
    } expected[] = {
        {first, "3000", "1500", "0", "0"},
        {odd, "3000", "1500", "26", "13"},
        {advanced, "3008", "1504", "30", "15"},
        {second, "3010", "1505", "40", "20"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.sendStart + std::string("/") + e.receiveStart);
        EXPECT_EQ(item(e.command, SendMemoryStart), e.sendStart);
        EXPECT_EQ(item(e.command, SendRegisterStart), e.sendRegister);
        EXPECT_EQ(item(e.command, ReceiveMemoryStart), e.receiveStart);
        EXPECT_EQ(item(e.command, ReceiveRegisterStart), e.receiveRegister);
    }
    // A one-byte segment fills the odd byte; the wider ones wait for the next register.
    const Strings segments{"30", "32", "36", "38"};
    for (std::size_t i = 0; i < segments.size(); ++i)
        EXPECT_EQ(advanced->segmentRecord(i)->segmentAddress(), segments[i]) << "segment " << i;
}

// Checked on whole projects: every start the layout promises is even, and the packed layout
// that ran before leaves no trace (and is itself untouched by the aligned run).
TEST(RegisterAlignedMappingTest, EveryStartIsEvenOnWholeProjects) {
    const struct {
        const char* name;
        void (*fill)(CProductTarn&);
    } projects[] = {{"sample", test::fillSampleProject}, {"maximal", test::fillMaximalProject}};
    // Runs Packed, then RegisterAligned, then Packed again on the same product. The last run must
    // reproduce the first run's description and messages exactly, showing the aligned run leaves
    // nothing behind that the packed layout picks up.
    for (const auto& p : projects) {
        SCOPED_TRACE(p.name);
        CProductTarn product;
        product.build(GatewayModel::Vela3hTcp);
        p.fill(product);
        test::ScriptedPrompt run;
        run.answerNext(Answer::Yes);
        ASSERT_TRUE(autoMapAddresses(product, run));
        const std::string packed = test::describeProduct(product);
        const Strings packedMessages = run.shown;

        test::ScriptedPrompt aligned;
        aligned.answerNext(Answer::Yes);
        ASSERT_TRUE(autoMapAddresses(product, aligned, MappingLayout::RegisterAligned));
        // Only where the data lands changes; the messages follow the same overflow rules.
        EXPECT_EQ(aligned.shown.front(), question);
        EXPECT_EQ(aligned.shown.back(), done);
        // The aligned layout leaves gaps, so it may overflow where the packed one did not; its
        // message list is only required to be at least as long.
        EXPECT_GE(aligned.shown.size(), packedMessages.size());
        int commands = 0;
        for (const CHartbus* channel : product.channels())
            for (const COrlaNode* node : channel->currentNodes())
                for (const COrlaCommand* command : node->commands()) {
                    ++commands;
                    EXPECT_EQ(decimalValue(command->itemAt(SendMemoryStart)->value()) % 2, 0);
                    EXPECT_EQ(decimalValue(command->itemAt(ReceiveMemoryStart)->value()) % 2, 0);
                    if (!command->isAdvanced())
                        continue;
                    for (int i = 0; i < command->segmentCount(); ++i) {
                        const COrlaItem* segment = command->segmentRecord(static_cast<std::size_t>(i));
                        // Segments of one byte are exempt from the even check, since the aligned
                        // layout may put them on an odd byte.
                        if (decimalValue(segment->segmentLength()) > 1) {
                            EXPECT_EQ(decimalValue(segment->segmentAddress()) % 2, 0);
                        }
                    }
                }
        // Guards against a project in which the loops found no command, which would make every
        // check above pass trivially.
        EXPECT_GT(commands, 0);

        test::ScriptedPrompt again;
        again.answerNext(Answer::Yes);
        ASSERT_TRUE(autoMapAddresses(product, again));
        EXPECT_EQ(test::describeProduct(product), packed);
        EXPECT_EQ(again.shown, packedMessages);
    }
}

} // namespace
} // namespace korvan
