/*
 * Builds the gateway's diagnose frames for a channel, reads and decodes a channel's status and a
 * node's per-command status, and asks the gateway to clear a channel's errors. Each public
 * operation first checks the stop request and closes the link when it is set. statusExchange then
 * sends the frame over TCP in one exchange, or over the serial line as a write followed by a read.
 * The reply is checked by kind and checksum before it becomes rows. A failure shows a message
 * through the prompt and may set stopRefresh, which tells the caller to turn periodic refresh off.
 */
#include "tools/DiagnoseExchange.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "link/FrameTable.h"
#include "link/GatewayLink.h"
#include "link/LinkMessages.h"
#include "model/COrlaNode.h"

#include <algorithm>

namespace korvan {
namespace {

// Used as both the send and the receive timeout of every request diagnoseRequest builds.
constexpr int diagnoseTimeoutMs = 3000;
// Bytes the serial read asks for after a channel status request; channelStatusRows looks only at
// the first 8 of them.
constexpr std::size_t channelReplyLength = 9;
// The serial read length for a node status reply, and also the cap nodeStatusReading puts on any
// reply before decoding it.
constexpr std::size_t nodeReplyBuffer = 150;

// State bytes 0 to 2 have their own names; every other value, 3 to 255, reads as RECEIVING.
std::string_view stateText(std::uint8_t state) {
    switch (state) {
    case 0:
        return "FREE";
    case 1:
        return "SENDING";
    case 2:
        return "WAITACK";
    default:
        return "RECEIVING";
    }
}

// Status values 5 to 255 all read as the last text.
std::string_view statusText(std::uint8_t status) {
    switch (status) {
    case 0:
        return "Not excute yet";
    case 1:
        return "Response correct";
    case 2:
        return "Check failed";
    case 3:
        return "No response";
    case 4:
        return "Wrong protocal";
    default:
        return "No connection";
    }
}

// Statuses 2 and 3 and every value above 4 count as errors; 0, 1 and 4 do not.
bool countsAsError(std::uint8_t status) {
    return status == 2 || status == 3 || status > 4;
}

// The tunnel answer is read up to the frame table's length for the request's kind.
LinkRequest diagnoseRequest(Bytes frame, std::size_t tcpMinimum) {
    LinkRequest request;
    request.frame = std::move(frame);
    request.transaction = 0x0001;
    request.frameType = 0x06;
    request.tcpAnswerLength = tunnelAnswerLength(request.frame);
    request.tcpAnswerMinimum = tcpMinimum;
    request.receiveTimeoutMs = diagnoseTimeoutMs;
    request.sendTimeoutMs = diagnoseTimeoutMs;
    return request;
}

// Ethernet failures of a status read: their message and periodic refresh off.
DiagnoseReading tcpFailure(LinkFailure failure, Prompt& prompt) {
    // Any other failure leaves the reading as constructed and shows nothing.
    DiagnoseReading reading;
    if (failure == LinkFailure::Connect || failure == LinkFailure::Receive) {
        prompt.message(failure == LinkFailure::Connect ? link_text::connectFails : link_text::readFails);
        reading.stopRefresh = true;
    }
    return reading;
}

// The serial line sends the request, then reads the reply; the TCP link does both in one
// exchange. Answers the reply, or shows the failure's message.
std::optional<Bytes> statusExchange(GatewayLink& link, Bytes frame, std::size_t serialLength,
                                    std::size_t tcpMinimum, DiagnoseReading& failed, Prompt& prompt,
                                    std::string_view writeFailed, std::string_view readFailed,
                                    bool readStops) {
    // On Ethernet the failure reading replaces whatever `failed` held; the serial failures below
    // set only its stopRefresh.
    if (link.isEthernet()) {
        const LinkReply reply = link.exchange(diagnoseRequest(std::move(frame), tcpMinimum));
        if (reply.failed()) {
            failed = tcpFailure(reply.failure, prompt);
            return std::nullopt;
        }
        return reply.answer;
    }
    // A failed serial write always stops refresh. A failed read stops it only when readStops is
    // set: the channel read passes true, the node read false.
    if (link.serialWrite(frame) != LinkFailure::None) {
        prompt.message(writeFailed);
        failed.stopRefresh = true;
        return std::nullopt;
    }
    LinkReply reply = link.serialRead(serialLength);
    if (reply.failed()) {
        prompt.message(readFailed);
        failed.stopRefresh = readStops;
        return std::nullopt;
    }
    return reply.answer;
}

// Runs before every exchange: a requested stop closes the link and answers a reading marked
// stopped, so no frame is sent.
std::optional<DiagnoseReading> stopSeen(GatewayLink& link, const OperationContext& context) {
    if (!context.stopRequested())
        return std::nullopt;
    link.close();
    DiagnoseReading reading;
    reading.stopped = true;
    return reading;
}

} // namespace

// Each request is the frame kind, 0x01 and the channel index, passed to closeFrame; the three
// requests differ only in kind.
Bytes channelStatusRequest(std::uint8_t channel) {
    return closeFrame({frame_kind::ChannelStatus, 0x01, channel});
}
Bytes nodeStatusRequest(std::uint8_t channel) {
    return closeFrame({frame_kind::NodeStatus, 0x01, channel});
}
Bytes clearErrorRequest(std::uint8_t channel) {
    return closeFrame({frame_kind::ClearErrors, 0x01, channel});
}

// A reply shorter than 8 bytes, of another kind, or whose first 8 bytes fail the checksum yields
// nothing. Otherwise bytes 3 to 6 give the state and the request, response and error counts, each
// row with -1 as its third field.
std::optional<std::vector<DiagnoseRow>> channelStatusRows(std::span<const std::uint8_t> reply) {
    if (reply.size() < 8 || reply[0] != frame_kind::ChannelStatus || !hasValidChecksum(reply.first(8)))
        return std::nullopt;
    return std::vector<DiagnoseRow>{{"System State machine", std::string(stateText(reply[3])), -1},
                                    {"Request times", decimalText(reply[4]), -1},
                                    {"Response times", decimalText(reply[5]), -1},
                                    {"Error times", decimalText(reply[6]), -1}};
}

std::optional<DiagnoseReading> nodeStatusRows(std::span<const std::uint8_t> reply, const COrlaNode& node) {
    if (reply.size() < 3 || reply[0] != frame_kind::NodeStatus)
        return std::nullopt;
    // The checksum covers length + 3 bytes, so a length of 5 checks the first 8.
    const std::size_t length = reply[1];
    // A length that points past what arrived is a failed check, not a read past the reply.
    if (length + 3 > reply.size() || !hasValidChecksum(reply.first(length + 3)))
        return std::nullopt;
    DiagnoseReading reading;
    reading.ok = true;
    // k runs from 0 to length + 1, and each k asks the node for its command at that position;
    // positions with a negative number are skipped. Status bytes start at reply[3], and a position
    // past the reply's end reads as status 0. With length 5 and an 8-byte reply, k = 0 to 4 read
    // reply[3] to reply[7], and k = 5 and 6 read 0.
    for (std::size_t k = 0; 3 + k <= length + 4; ++k) {
        const int number = node.commandNumberOf(static_cast<int>(k));
        if (number < 0)
            continue;
        const std::uint8_t status = 3 + k < reply.size() ? reply[3 + k] : 0;
        reading.rows.push_back({"Command ID" + decimalText(number), std::string(statusText(status)), number});
        // Once any listed command's status counts as an error, anyError stays set.
        reading.anyError = reading.anyError || countsAsError(status);
    }
    return reading;
}

DiagnoseReading readChannelStatus(GatewayLink& link, std::uint8_t channel, Prompt& prompt,
                                  const OperationContext& context) {
    if (auto stopped = stopSeen(link, context))
        return *stopped;
    DiagnoseReading reading;
    // The exchange writes any failure flags into `reading`, which is returned as is when no reply
    // came; a failed serial read of a channel stops refresh.
    const auto reply =
        statusExchange(link, channelStatusRequest(channel), channelReplyLength, 11 + 8, reading, prompt,
                       "Failed sending request", "Failed reading HART Channel", true);
    if (!reply)
        return reading;
    auto rows = channelStatusRows(*reply);
    // A reply that fails the kind or checksum test shows a message and turns refresh off.
    if (!rows) {
        prompt.message("Read and check HART Channel failed");
        reading.stopRefresh = true;
        return reading;
    }
    reading.ok = true;
    reading.rows = std::move(*rows);
    return reading;
}

StatusReply exchangeNodeStatus(GatewayLink& link, std::uint8_t channel, Prompt& prompt,
                               const OperationContext& context) {
    // The reply stays empty on a stop or a failure, and stopRefresh carries the failure's verdict
    // to the caller, which decodes separately.
    StatusReply outcome;
    if (auto stopped = stopSeen(link, context)) {
        outcome.stopped = true;
        return outcome;
    }
    DiagnoseReading failed;
    outcome.reply =
        statusExchange(link, nodeStatusRequest(channel), nodeReplyBuffer, 11 + 3, failed, prompt,
                       "Failed writting serial port", "Failed reading the information of HART bus", false);
    outcome.stopRefresh = failed.stopRefresh;
    return outcome;
}

DiagnoseReading nodeStatusReading(std::span<const std::uint8_t> reply, const COrlaNode& node,
                                  Prompt& prompt) {
    // The reply is cut to nodeReplyBuffer bytes before decoding; a decode failure shows a message
    // and answers a default-constructed reading.
    auto rows = nodeStatusRows(reply.first(std::min(reply.size(), nodeReplyBuffer)), node);
    if (!rows) {
        prompt.message("Read and check the HART informattion error");
        return {};
    }
    return *rows;
}

DiagnoseReading readNodeStatus(GatewayLink& link, std::uint8_t channel, const COrlaNode& node, Prompt& prompt,
                               const OperationContext& context) {
    const StatusReply exchanged = exchangeNodeStatus(link, channel, prompt, context);
    // On a stop or a failed exchange only the stop and refresh flags carry over into an otherwise
    // empty reading.
    if (!exchanged.reply) {
        DiagnoseReading reading;
        reading.stopRefresh = exchanged.stopRefresh;
        reading.stopped = exchanged.stopped;
        return reading;
    }
    return nodeStatusReading(*exchanged.reply, node, prompt);
}

bool clearChannelError(GatewayLink& link, std::uint8_t channel, Prompt& prompt,
                       const OperationContext& context) {
    if (stopSeen(link, context))
        return false;
    // Unlike the status reads, this goes through link.exchange on both links and expects the
    // gateway to echo the request. serialAnswerLength is the request's own size, and success means
    // the answer begins with the same bytes.
    const Bytes request = clearErrorRequest(channel);
    LinkRequest exchange = diagnoseRequest(request, 15);
    exchange.serialAnswerLength = request.size();
    const LinkReply reply = link.exchange(exchange);
    const bool echoed = !reply.failed() && reply.answer.size() >= request.size() &&
                        std::equal(request.begin(), request.end(), reply.answer.begin());
    // On Ethernet only connect and receive failures show a message, so an answer that is not an
    // echo returns false silently there; on serial any missing echo shows one.
    if (link.isEthernet()) {
        if (reply.failure == LinkFailure::Connect)
            prompt.message(link_text::connectFails);
        else if (reply.failure == LinkFailure::Receive)
            prompt.message(link_text::readFails);
    } else if (!echoed) {
        prompt.message("Clear HART bus's system state error");
    }
    return echoed;
}

} // namespace korvan
