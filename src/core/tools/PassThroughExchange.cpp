/*
 * Builds and reads the pass-through frames that a serial debug assistant exchanges with a gateway
 * channel. Typed hexadecimal byte texts become a request frame closed by closeFrame,
 * sendPassThrough writes it, and the reply's data bytes come back as a text line of upper-case hex
 * pairs. The leave request hands the channel back and is followed by a pause and a purge. Helpers
 * check typed input: the XOR check text and the bounded auto-send period.
 */
#include "tools/PassThroughExchange.h"

#include "base/HexByteText.h"
#include "base/Prompt.h"
#include "link/FrameTable.h"
#include "link/SerialGatewayLink.h"
#include "os/Pause.h"

#include <algorithm>
#include <cctype>

namespace korvan {
namespace {

// Each character passes through unsigned char, so bytes above 127 are valid arguments to
// std::toupper.
std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

std::string hexPair(std::uint8_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    // The high nibble comes first, so 0x3A gives "3A".
    return {digits[value >> 4], digits[value & 0x0F]};
}

} // namespace

std::optional<Bytes> passThroughRequest(std::uint8_t channel, std::string_view head, std::string_view data,
                                        std::string_view check, Prompt* prompt) {
    struct Field {
        std::string_view text;
        std::string_view message;
    };
    // The request text is limited as the engineer typed it: "4B 00 ch " and the fields.
    std::size_t textLength = 8;
    // The second byte is a zero placeholder for the length, which is filled in once all the fields
    // are appended.
    Bytes frame{frame_kind::PassThrough, 0x00, channel};
    for (const Field field :
         {Field{head, "The head data format is wrong"}, Field{data, "Part of the data is wrong"},
          Field{check, "The end data format is wrong"}}) {
        // An empty field adds neither bytes nor length.
        if (field.text.empty())
            continue;
        const auto bytes = parseHexByteText(upper(field.text));
        if (!bytes) {
            if (prompt != nullptr)
                prompt->message(field.message);
            return std::nullopt;
        }
        frame.insert(frame.end(), bytes->begin(), bytes->end());
        // Each field counts one separating space plus its typed characters, so a head of "FF FF"
        // adds 6, giving 14.
        textLength += 1 + field.text.size();
    }
    // Request text of up to 1000 characters is accepted.
    if (textLength >= 1001) {
        if (prompt != nullptr)
            prompt->message("Data length is too large");
        return std::nullopt;
    }
    // The length counts every byte after the kind and length bytes, that is the channel plus the
    // field bytes, so a channel and three data bytes give 4; only the low 8 bits are kept.
    frame[1] = static_cast<std::uint8_t>((frame.size() - 2) & 0xFF);
    return closeFrame(std::move(frame));
}

Bytes pollRequest(std::uint8_t channel) {
    return closeFrame({frame_kind::PassThrough, 0x01, channel});
}
Bytes leaveRequest(std::uint8_t channel) {
    return closeFrame({frame_kind::PassThroughLeave, 0x02, channel, 0x00});
}

void leavePassThrough(SerialGatewayLink& link, std::uint8_t channel) {
    // The gateway takes the leave request a moment after it arrives.
    constexpr int leavePauseMs = 100;
    if (!link.isOpen())
        return;
    (void)link.serialWriteKeepOpen(leaveRequest(channel));
    os::pauseMilliseconds(leavePauseMs);
    link.purge();
}

std::optional<std::string> passThroughLine(std::span<const std::uint8_t> reply) {
    // A usable reply needs the pass-through kind and a nonzero length byte.
    if (reply.size() < 2 || reply[0] != frame_kind::PassThrough || reply[1] == 0)
        return std::nullopt;
    // With 4B 05 11 22, L is 5 but only two bytes follow, so count is 2 and the line is "11 22
    // \r\n".
    const std::size_t count = std::min<std::size_t>(reply[1], reply.size() - 2);
    std::string line;
    for (std::size_t i = 0; i < count; ++i)
        line += hexPair(reply[2 + i]) + " ";
    return line + "\r\n";
}

std::optional<std::string> xorCheckText(std::string_view data) {
    const auto bytes = parseHexByteText(upper(data));
    if (!bytes)
        return std::nullopt;
    // For "01 02 03", 01^02^03 is 00, which gives "00".
    std::uint8_t check = 0;
    for (std::uint8_t b : *bytes)
        check ^= b;
    return hexPair(check);
}

std::optional<unsigned> autoSendPeriod(std::string_view text, Prompt& prompt) {
    // Spaces and tabs around the number are ignored; text that is all blanks counts as empty.
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    const std::string_view digits =
        first == std::string_view::npos ? std::string_view{} : text.substr(first, last - first + 1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        prompt.message("Enter a positive integer.");
        return std::nullopt;
    }
    // Digits beyond the range's width are out of range however they continue.
    unsigned long long value = 0;
    // For "1234567" the loop stops at 123456, which is already above the maximum, so the value
    // never overflows.
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > autoSendMaximumMs)
            break;
    }
    // "499" is rejected and "500" is accepted.
    if (value < autoSendMinimumMs || value > autoSendMaximumMs) {
        prompt.message("Enter an integer between " + std::to_string(autoSendMinimumMs) + " and " +
                       std::to_string(autoSendMaximumMs) + ".");
        return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

std::optional<std::string> sendPassThrough(SerialGatewayLink& link, std::span<const std::uint8_t> request,
                                           Prompt* prompt, const OperationContext& context) {
    // The stop is checked before anything is written.
    if (context.stopRequested()) {
        link.close();
        return std::nullopt;
    }
    if (!link.serialWriteKeepOpen(request)) {
        if (prompt != nullptr)
            prompt->message("Failed writting serial port");
        return std::nullopt;
    }
    // The reply goes to passThroughLine, so a reply of another kind answers nothing and shows no
    // message.
    const Bytes reply = link.serialPollRead(1024);
    return passThroughLine(reply);
}

} // namespace korvan
