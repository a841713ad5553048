/*
 * Reads and writes a gateway's command data over either link kind. readCommandData sends the read
 * request and returns the reply's payload, reporting connect and receive failures through the
 * prompt. exchangeWrite sends a write frame and accepts the answer only when it begins with the
 * expected bytes. writeCommandData returns its code silently, and sendCommandWrite also tells the
 * engineer what failed. Each of these first honours a stop request by closing the link.
 */
#include "tools/CommandDataExchange.h"

#include "base/Prompt.h"
#include "hart/HartReply.h"
#include "link/GatewayLink.h"
#include "link/LatestResponseRequest.h"
#include "link/LinkMessages.h"
#include "link/TunnelFrame.h"

#include <algorithm>

namespace korvan {

std::optional<Bytes> readCommandData(GatewayLink& link, std::uint8_t channel, std::uint8_t node,
                                     Prompt& prompt, const OperationContext& context) {
    // A stop closes the link before anything is sent and gives no data, with no message.
    if (context.stopRequested()) {
        link.close();
        return std::nullopt;
    }
    const Bytes request = readRequestFrame(channel, node);
    Bytes reply;
    if (link.isEthernet()) {
        LinkRequest exchange;
        exchange.frame = request;
        exchange.transaction = 0x0000;
        exchange.frameType = 0x11;
        exchange.tcpAnswerLength = 1024;
        exchange.tcpAnswerMinimum = 11 + 4;
        const LinkReply answer = link.exchange(exchange);
        // Only connect and receive failures get a message here; any other failure returns nothing
        // silently.
        if (answer.failure == LinkFailure::Connect)
            prompt.message(link_text::connectFails);
        else if (answer.failure == LinkFailure::Receive)
            prompt.message(link_text::readFails);
        if (answer.failed())
            return std::nullopt;
        reply = answer.answer;
    } else {
        // On serial a failed write or an empty poll gives nothing, with no message.
        if (link.serialWrite(request) != LinkFailure::None)
            return std::nullopt;
        reply = link.serialPollRead(1024);
        if (reply.empty())
            return std::nullopt;
    }
    // The caller gets only the payload that replyPayload takes from the raw reply.
    return replyPayload(reply);
}

namespace {

struct WriteOutcome {
    ResultCode code = ResultCode::Success;
    LinkFailure failure = LinkFailure::None;
};

WriteOutcome exchangeWrite(GatewayLink& link, std::span<const std::uint8_t> frame,
                           std::span<const std::uint8_t> expected, const OperationContext& context) {
    if (context.stopRequested()) {
        link.close();
        return {ResultCode::Stopped, LinkFailure::None};
    }
    LinkRequest request;
    request.frame.assign(frame.begin(), frame.end());
    // On serial the answer is read to exactly the expected length; on TCP that length comes after
    // the tunnel's own bytes.
    request.serialAnswerLength = expected.size();
    request.transaction = 0x0000;
    request.frameType = 0x11;
    request.tcpAnswerLength = tunnelAnswerOffset + expected.size();
    const LinkReply reply = link.exchange(request);
    if (reply.failed())
        return {link.isEthernet() ? ResultCode::TcpFailure : ResultCode::SerialReadFailed, reply.failure};
    // The answer must begin with the expected bytes; extra bytes after them still count as a
    // match. For example, expected {1,2,3} against an answer {1,2,3,9} gives Success, and against
    // {1,2} it gives UploadCheckError.
    const bool same = reply.answer.size() >= expected.size() &&
                      std::equal(expected.begin(), expected.end(), reply.answer.begin());
    return {same ? ResultCode::Success : ResultCode::UploadCheckError, LinkFailure::None};
}

} // namespace

ResultCode writeCommandData(GatewayLink& link, std::span<const std::uint8_t> frame,
                            std::span<const std::uint8_t> expected, const OperationContext& context) {
    // The failure kind is dropped: the caller reports nothing and gets only the code.
    return exchangeWrite(link, frame, expected, context).code;
}

ResultCode sendCommandWrite(GatewayLink& link, std::span<const std::uint8_t> frame,
                            std::span<const std::uint8_t> expected, Prompt& prompt,
                            const OperationContext& context) {
    const WriteOutcome outcome = exchangeWrite(link, frame, expected, context);
    // Success and Stopped are not shown to the engineer.
    if (outcome.code == ResultCode::Success || outcome.code == ResultCode::Stopped)
        return outcome.code;
    if (outcome.failure == LinkFailure::Connect)
        prompt.message(link_text::connectFails);
    else if (outcome.failure == LinkFailure::Receive)
        prompt.message(link_text::readFails);
    else
        (void)reportResult(outcome.code, true, prompt);
    return outcome.code;
}

} // namespace korvan
