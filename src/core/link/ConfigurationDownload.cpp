/*
 * Writes a project's configuration into the gateway one bus at a time. The network side's block
 * goes first. Each HART channel then gets a channel frame, one command frame per downloaded
 * command, and the segment-table pieces its advanced commands collected. downloadAll refuses a
 * project holding an unsendable value before any frame is sent. downloadBuses stops at the first
 * failed result; after the last bus it runs the optional before-reset step, asks about a remote
 * reset and, on Ethernet, exchanges identity on the management port. framesDone_ and frameTotal_
 * drive progress and are reset at the start of each download.
 */
#include "link/ConfigurationDownload.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "link/ConfigurationFrames.h"
#include "link/DownloadRanges.h"
#include "link/FrameTable.h"
#include "link/GatewayLink.h"
#include "link/LinkFailureReport.h"
#include "link/LinkMessages.h"
#include "link/NetworkSideLink.h"
#include "link/TunnelFrame.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"

#include <string>

namespace korvan {
namespace {

// Receive timeout for channel frames and table pieces; a command frame waits commandTimeoutMs
// instead.
constexpr int channelTimeoutMs = 1000;
constexpr int commandTimeoutMs = 3000;
constexpr std::uint8_t configurationFrameType = 0x11;
constexpr std::uint8_t commandFrameType = 0x10;

// Replaces only the first "%d": "command %d" with 7 gives "command 7", and a format without "%d"
// comes back unchanged.
std::string numbered(std::string_view format, int number) {
    std::string text(format);
    if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, decimalText(number));
    return text;
}

// A download frame: its answer is its acknowledgement on the serial line and the frame table's
// tunnel answer on TCP.
LinkRequest downloadRequest(Bytes frame, std::uint16_t transaction, std::uint8_t frameType, int timeoutMs) {
    LinkRequest request;
    request.transaction = transaction;
    request.frameType = frameType;
    request.tcpAnswerLength = tunnelAnswerLength(frame);
    request.serialAnswerLength = expectedAcknowledgement(frame).size();
    request.receiveTimeoutMs = timeoutMs;
    // Moved in last, because both answer lengths above are read from the frame before it leaves.
    request.frame = std::move(frame);
    return request;
}

// Rounds up, so a partial last block still counts as one block; zero data gives zero blocks.
int serialBlockCount(std::size_t dataCount) {
    return static_cast<int>((dataCount + serialBlockData - 1) / serialBlockData);
}

} // namespace

ConfigurationDownload::ConfigurationDownload(CProductTarn& product, GatewayLink& link, Prompt& prompt,
                                             OperationContext context)
    : product_(product), link_(link), prompt_(prompt), context_(std::move(context)) {}

// Counts the frames downloadBuses sends in the same order. That is one for the network side and
// one channel frame per channel, counted even when the channel has no nodes. Each command adds one
// frame, and each advanced command adds its table frames on top.
int ConfigurationDownload::frameTotal(const CProductTarn& product, bool ethernet) {
    int total = 1; // the network side's block
    for (const CHartbus* channel : product.channels()) {
        ++total;
        const PtrList<COrlaNode>* nodes = downloadedNodes(*channel);
        if (nodes == nullptr)
            continue;
        bool first = true;
        for (const COrlaNode* node : *nodes)
            for (const COrlaCommand* command : node->commands()) {
                ++total;
                if (!command->isAdvanced())
                    continue;
                // An advanced command's table data is 4 bytes per segment plus one byte, plus 4
                // more on the channel's first advanced command. With 3 segments first: 4*3+1+4 =
                // 17 bytes, giving one frame on Ethernet or serialBlockCount(17) on serial.
                const auto data = static_cast<std::size_t>(4 * command->segmentCount() + 1 + (first ? 4 : 0));
                total += ethernet ? 1 : serialBlockCount(data);
                first = false;
            }
    }
    return total;
}

// Called after every exchange, whether it failed or not, so progress moves before the answer is
// checked.
void ConfigurationDownload::frameDone() {
    ++framesDone_;
    context_.reportProgress(framesDone_, frameTotal_);
}

ReportedResult ConfigurationDownload::downloadAll() {
    // The dialog's pre-check refuses such a project already; a direct caller is refused here,
    // before the first frame, as well.
    if (const auto unsendable = unsendableValue(product_)) {
        // The refusal is shown here, so the result is marked as already reported; every other
        // result leaves reporting to the caller.
        prompt_.message(*unsendable);
        return {ResultCode::OutOfRange, true};
    }
    const ResultCode result = downloadBuses();
    // Only a stop closes the link; a failed result leaves it open.
    if (result == ResultCode::Stopped)
        link_.close();
    return {result, false};
}

ResultCode ConfigurationDownload::downloadBuses() {
    // All three counters restart on every download, so the command numbers in messages count from
    // 1 across the whole project.
    commandCounter_ = 0;
    framesDone_ = 0;
    frameTotal_ = frameTotal(product_, link_.isEthernet());
    for (COrlaBus* bus : product_.buses()) {
        if (context_.stopRequested())
            return ResultCode::Stopped;
        ResultCode result = ResultCode::Success;
        if (bus->isKindOf(CProfilebus::classCProfilebus)) {
            result = downloadNetworkSide(static_cast<CProfilebus&>(*bus), link_, prompt_, context_);
            frameDone();
        } else if (bus->isKindOf(CHartbus::classCHartbus)) {
            result = downloadChannel(static_cast<const CHartbus&>(*bus));
        } else {
            // An unknown bus only gets a message; the result stays Success and the next bus is
            // downloaded.
            prompt_.message(link_text::unknownBusType);
        }
        if (!succeeded(result))
            return result;
    }
    // A stop seen here leaves the gateway unreset: the engineer is not asked any more.
    if (context_.stopRequested())
        return ResultCode::Stopped;
    // The optional step runs only after every bus went out; false ends the download as stopped,
    // before the reset question.
    if (beforeReset_ && !beforeReset_())
        return ResultCode::Stopped;
    // Only Yes resets. On serial the reset's result ends the download; on Ethernet a failed reset
    // ends it, and a successful one goes on to the identity exchange.
    if (prompt_.ask(QuestionId::RemoteReset, link_text::remoteResetQuestion, Buttons::YesNoCancel) ==
        Answer::Yes) {
        const ResultCode reset = remoteReset();
        if (!link_.isEthernet() || !succeeded(reset))
            return reset;
    }
    if (link_.isEthernet()) {
        if (context_.stopRequested())
            return ResultCode::Stopped;
        (void)identityExchange();
    }
    return ResultCode::Success;
}

ResultCode ConfigurationDownload::sendChannelFrame(const CHartbus& channel, std::uint8_t index) {
    const LinkReply reply = link_.exchange(
        downloadRequest(channelFrame(channel, index), 0x0001, configurationFrameType, channelTimeoutMs));
    frameDone();
    if (reply.failed())
        return reportLinkFailure(reply.failure, prompt_);
    return checkAnswer(reply.answer, channelAcknowledgement(index));
}

// Each channel starts a fresh ChannelState, so the sequence restarts at 0 and the segment table is
// empty.
ResultCode ConfigurationDownload::downloadChannel(const CHartbus& channel) {
    if (context_.stopRequested())
        return ResultCode::Stopped;
    ChannelState state;
    state.channel = static_cast<std::uint8_t>(channel.channelIndex());
    if (const ResultCode result = sendChannelFrame(channel, state.channel); !succeeded(result))
        return result;
    const PtrList<COrlaNode>* nodes = downloadedNodes(channel);
    // Without nodes the channel ends after its channel frame, with no table and, on serial, no
    // closing frame.
    if (nodes == nullptr)
        return ResultCode::Success;
    // A refused command ends the channel in both network modes: the gateway would otherwise
    // run a configuration it only half took.
    for (const COrlaNode* node : *nodes)
        for (const COrlaCommand* command : node->commands())
            if (const ResultCode result = downloadCommand(*command, node->address(), state);
                !succeeded(result))
                return result;
    // The table goes after all commands, once it holds every advanced command's segments at the
    // offsets their frames already carried.
    if (const ResultCode result = sendTable(state); !succeeded(result))
        return result;
    if (!link_.isEthernet())
        closeSerialChannel();
    return ResultCode::Success;
}

ResultCode ConfigurationDownload::downloadCommand(const COrlaCommand& command, std::uint32_t address,
                                                  ChannelState& state) {
    CommandFields fields = commandFields(command, state.channel, state.sequence, address);
    // Advanced by the value shown, as the pre-check, the frame count and every view read it,
    // not by its place in the item's choice list, which a damaged file may lack or reorder.
    if (command.isAdvanced()) {
        const std::vector<SegmentRecord> segments = commandSegments(command);
        fields.advanced = true;
        // addCommand returns where these segments start in the channel's table; the command frame
        // carries that offset so the gateway can find them.
        fields.tableOffset = state.table.addCommand(segments);
    }
    if (context_.stopRequested())
        return ResultCode::Stopped;
    ++commandCounter_;
    const LinkReply reply = link_.exchange(downloadRequest(
        commandFrame(fields, !link_.isEthernet()), static_cast<std::uint16_t>((state.sequence + 1) % 256),
        commandFrameType, commandTimeoutMs));
    frameDone();
    // A receive failure gets its own message naming the command number and returns CheckError,
    // instead of the general link report.
    if (reply.failure == LinkFailure::Receive) {
        prompt_.message(numbered(link_text::commandFailed, commandCounter_));
        prompt_.message(link_text::commandReadFails);
        return ResultCode::CheckError;
    }
    if (reply.failed())
        return reportLinkFailure(reply.failure, prompt_);
    if (const ResultCode result = checkAnswer(reply.answer, commandAcknowledgement(state.channel));
        !succeeded(result))
        return result;
    // The sequence advances only after an acknowledged command, so it equals the number of
    // commands this channel has taken, wrapping after 255.
    ++state.sequence;
    return ResultCode::Success;
}

ResultCode ConfigurationDownload::sendTable(const ChannelState& state) {
    for (const SegmentTable::Piece& piece : state.table.pieces()) {
        const Bytes frame = tableFrame(state.channel, piece.offset, piece.data);
        if (const ResultCode result = sendTablePiece(frame); !succeeded(result))
            return result;
    }
    return ResultCode::Success;
}

// The request, with its answer lengths from the whole piece, is built once. On serial serialBlocks
// splits the piece and only the frame is swapped per block; each block is exchanged and
// acknowledged on its own, and a stop is checked before each.
ResultCode ConfigurationDownload::sendTablePiece(std::span<const std::uint8_t> frame) {
    LinkRequest request =
        downloadRequest(Bytes(frame.begin(), frame.end()), 0x0002, configurationFrameType, channelTimeoutMs);
    const std::vector<Bytes> frames =
        link_.isEthernet() ? std::vector<Bytes>{Bytes(frame.begin(), frame.end())} : serialBlocks(frame);
    for (const Bytes& each : frames) {
        if (context_.stopRequested())
            return ResultCode::Stopped;
        request.frame = each;
        const LinkReply reply = link_.exchange(request);
        frameDone();
        if (reply.failed())
            return reportLinkFailure(reply.failure, prompt_);
        if (const ResultCode result = checkAnswer(reply.answer, tableAcknowledgement); !succeeded(result))
            return result;
    }
    return ResultCode::Success;
}

void ConfigurationDownload::closeSerialChannel() {
    // The answer and the results are not used: the gateway only leaves its configuration state.
    // After a stop nothing more is written; the next bus ends the download.
    if (context_.stopRequested())
        return;
    if (link_.serialWrite(serialChannelEndFrame) != LinkFailure::None)
        return;
    // The closing answer's second byte gives the length of the rest: a head of [x, 3] reads 4 more
    // bytes. A short head reads nothing further.
    const LinkReply head = link_.serialRead(2);
    if (head.answer.size() == 2)
        (void)link_.serialRead(static_cast<std::size_t>(head.answer[1]) + 1);
}

// On serial the reset is only written and no answer is read; a write failure becomes
// SerialReadFailed. On Ethernet it is sent without waiting for a reply, and any failure becomes
// ResponseTimeout, with an extra message for a connect failure.
ResultCode ConfigurationDownload::remoteReset() {
    if (!link_.isEthernet())
        return link_.serialWrite(resetFrame) == LinkFailure::None ? ResultCode::Success
                                                                  : ResultCode::SerialReadFailed;
    LinkRequest request;
    request.frame.assign(resetFrame.begin(), resetFrame.end());
    request.transaction = 0x0000;
    request.frameType = configurationFrameType;
    request.receiveTimeoutMs = 1000;
    request.sendTimeoutMs = 1000;
    const LinkFailure failure = link_.sendOnly(request);
    if (failure == LinkFailure::Connect)
        prompt_.message(link_text::resetConnectFailed);
    return failure == LinkFailure::None ? ResultCode::Success : ResultCode::ResponseTimeout;
}

ResultCode ConfigurationDownload::identityExchange() {
    const auto request = identityRequest();
    const LinkReply reply = link_.managementExchange(request, 8, 16, 1000, 0);
    if (reply.failed())
        return reportLinkFailure(reply.failure, prompt_, managementWriteFailureMessages);
    // A reply that arrived but lacks the identity code or length byte is reported here as a failed
    // configuration read.
    if (!isIdentityAnswer(reply.answer)) {
        prompt_.message(link_text::readingConfigurationFailed);
        return ResultCode::TcpFailure;
    }
    return ResultCode::Success;
}

} // namespace korvan
