/*
 * Builds the gateway's memory read and write frames, decodes a read reply, and runs one read or
 * write of a memoryBlock-sized block over the gateway link. Each operation first honours a stop
 * request by closing the link. The outcome tells the caller whether the operation succeeded and
 * whether the memory window should close. A failed TCP read keeps the window, as do TCP connect
 * and receive failures of a write. Serial failures, replies that fail decoding, and unacknowledged
 * writes close it.
 */
#include "tools/MemoryExchange.h"

#include "base/Decimal.h"
#include "base/Prompt.h"
#include "link/FrameTable.h"
#include "link/GatewayLink.h"
#include "link/LinkMessages.h"

#include <algorithm>

namespace korvan {
namespace {

// Caps the data a decoded reply hands on, whatever its length byte says.
constexpr std::size_t maximumData = 89;
// A write counts as acknowledged only when the answer begins with these three bytes.
constexpr std::array<std::uint8_t, 3> writeAcknowledgement{frame_kind::MemoryWrite, 0x00,
                                                           frame_kind::MemoryWrite};

void showTcpFailure(LinkFailure failure, Prompt& prompt) {
    if (failure == LinkFailure::Connect)
        prompt.message(link_text::connectFails);
    else if (failure == LinkFailure::Receive)
        prompt.message(link_text::readFails);
}

std::optional<MemoryOutcome> stopSeen(GatewayLink& link, const OperationContext& context) {
    if (!context.stopRequested())
        return std::nullopt;
    link.close();
    MemoryOutcome outcome;
    outcome.stopped = true;
    return outcome;
}

} // namespace

Bytes memoryReadRequest(std::uint16_t address) {
    // The frame is the kind, 0x04, 0x00, the address high byte then low byte, and the block size;
    // address 3000 (0x0BB8) goes out as 0x0B, 0xB8.
    return closeFrame({frame_kind::MemoryRead, 0x04, 0x00, static_cast<std::uint8_t>(address >> 8),
                       static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(memoryBlock)});
}

Bytes memoryWriteRequest(std::uint16_t address, std::span<const std::uint8_t> data) {
    // The length byte is 3 + memoryBlock; data shorter than the block is padded with zeros, and
    // data past it is dropped.
    Bytes frame{frame_kind::MemoryWrite, static_cast<std::uint8_t>(3 + memoryBlock), 0x00,
                static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF)};
    for (std::size_t i = 0; i < memoryBlock; ++i)
        frame.push_back(i < data.size() ? data[i] : 0);
    return closeFrame(std::move(frame));
}

std::optional<MemoryBlock> decodeMemoryReply(std::span<const std::uint8_t> reply) {
    // A length byte under 3 is rejected, so n − 3 below cannot wrap.
    if (reply.size() < 6 || reply[0] != frame_kind::MemoryRead || reply[1] < 3)
        return std::nullopt;
    const std::size_t n = reply[1];
    // The checksum covers n + 3 bytes; the address is bytes 3 and 4, high byte first, and the data
    // starts at byte 5. For n = 67 the first 70 bytes are checked and the 64 data bytes 5 to 68
    // are taken.
    if (n + 3 > reply.size() || !hasValidChecksum(reply.first(n + 3)))
        return std::nullopt;
    MemoryBlock block;
    block.address = static_cast<std::uint16_t>(reply[3] << 8 | reply[4]);
    const std::size_t count = std::min(n - 3, maximumData);
    block.data.assign(reply.begin() + 5, reply.begin() + 5 + static_cast<std::ptrdiff_t>(count));
    return block;
}

MemoryOutcome readMemory(GatewayLink& link, std::uint16_t address, Prompt& prompt,
                         const OperationContext& context) {
    if (auto stopped = stopSeen(link, context))
        return *stopped;
    MemoryOutcome outcome;
    Bytes reply;
    if (link.isEthernet()) {
        LinkRequest request;
        request.frame = memoryReadRequest(address);
        request.frameType = 0x09;
        request.tcpAnswerLength = tunnelAnswerLength(request.frame);
        request.tcpAnswerMinimum = 11 + 5 + memoryBlock + 1;
        request.sendTimeoutMs = 1000;
        const LinkReply answer = link.exchange(request);
        if (answer.failed()) {
            showTcpFailure(answer.failure, prompt);
            return outcome; // reading goes on at the next tick
        }
        reply = answer.answer;
    } else {
        if (link.serialWrite(memoryReadRequest(address)) != LinkFailure::None) {
            prompt.message("Failed writting serial port");
            outcome.closeWindow = true;
            return outcome;
        }
        reply = link.serialPollRead(100);
        if (reply.empty()) {
            prompt.message("Failed reading serial port");
            outcome.closeWindow = true;
            return outcome;
        }
    }
    // On either link, a reply that fails decoding closes the window.
    outcome.block = decodeMemoryReply(reply);
    if (!outcome.block) {
        prompt.message("Read and check data error");
        outcome.closeWindow = true;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

MemoryOutcome writeMemory(GatewayLink& link, std::uint16_t address, std::span<const std::uint8_t> data,
                          Prompt& prompt, const OperationContext& context) {
    if (auto stopped = stopSeen(link, context))
        return *stopped;
    MemoryOutcome outcome;
    LinkRequest request;
    request.frame = memoryWriteRequest(address, data);
    request.frameType = 0x48;
    request.tcpAnswerLength = tunnelAnswerLength(request.frame);
    // Asks the serial side for as many bytes as the acknowledgement has.
    request.serialAnswerLength = writeAcknowledgement.size();
    request.sendTimeoutMs = 1000;
    const LinkReply reply = link.exchange(request);
    // Only connect and receive failures on Ethernet keep the window. Every other failure, on
    // either link, falls through to the acknowledgement test and closes it.
    if (link.isEthernet() &&
        (reply.failure == LinkFailure::Connect || reply.failure == LinkFailure::Receive)) {
        showTcpFailure(reply.failure, prompt);
        return outcome; // the window stays
    }
    const bool acknowledged =
        !reply.failed() && reply.answer.size() >= writeAcknowledgement.size() &&
        std::equal(writeAcknowledgement.begin(), writeAcknowledgement.end(), reply.answer.begin());
    if (!acknowledged) {
        prompt.message("Download failed");
        outcome.closeWindow = true;
        return outcome;
    }
    // The message names the block's first address and its last one, address + memoryBlock − 1.
    prompt.message("Success to write the memory:" + decimalText(address) + "~" +
                   decimalText(address + static_cast<int>(memoryBlock) - 1));
    outcome.ok = true;
    return outcome;
}

} // namespace korvan
