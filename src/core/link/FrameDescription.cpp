#include "link/FrameDescription.h"

#include "link/TunnelFrame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace korvan {
namespace {

using View = std::span<const std::uint8_t>;

// The names the gateway's settings are shown with in the program; a value outside the list
// is given as its number.
constexpr std::array<const char*, 2> masterTypes{"Primary Master", "Secondary Master"};
constexpr std::array<const char*, 2> pollingChoices{"Disable", "Enable"};
constexpr std::array<const char*, 2> networkModes{"Point-to-Point", "Multi-drop"};
constexpr std::array<const char*, 2> timeoutActions{"Hold", "Clear"};
constexpr std::array<const char*, 4> outputModes{"Polling", "Change of State", "Initialization", "Disable"};
constexpr std::array<const char*, 3> assignIpModes{"Manually Assign", "BOOTP", "DHCP"};
constexpr std::array<const char*, 4> channelStates{"FREE", "SENDING", "WAITACK", "RECEIVING"};

template <std::size_t N> std::string choice(const std::array<const char*, N>& names, std::uint8_t value) {
    return value < N ? names[value] : std::to_string(value);
}

std::string hexByte(std::uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string hexBytes(View bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += hexByte(byte);
    }
    return text;
}

std::string number(std::size_t value) {
    return std::to_string(value);
}

std::uint16_t word(View bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint8_t sumOf(View bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t byte : bytes)
        sum = static_cast<std::uint8_t>(sum + byte);
    return sum;
}

std::string channelText(std::uint8_t index) {
    return "channel " + number(index + 1u);
}

std::string dotted(View bytes, std::size_t at) {
    return number(bytes[at]) + '.' + number(bytes[at + 1]) + '.' + number(bytes[at + 2]) + '.' +
           number(bytes[at + 3]);
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return number(count) + ' ' + (count == 1 ? one : many);
}

// The fields of a 'C' frame and of the channel record an upload reads, which shares its layout.
std::string channelFields(View p) {
    return channelText(p[2]) + ", mode " + choice(networkModes, p[10]) + ", " +
           plural(p[11], "command", "commands") + ", " + choice(masterTypes, p[3]) + ", polling " +
           choice(pollingChoices, p[4]) + ", delay " + number(word(p, 5)) + " ms, response time-out " +
           number(word(p, 7)) + " ms, " + plural(p[9], "repetition", "repetitions") + ", on time-out " +
           choice(timeoutActions, p[12]) + ", " +
           plural(p[13], "successive time-out", "successive time-outs");
}

// The fields of a 'D' frame and of the command record an upload reads.
std::string commandFields(View p) {
    std::string text = channelText(p[2]) + ", sequence " + number(p[3]) + ", node " + number(p[4]) +
                       ", command " + number(p[5]) + ", " + choice(outputModes, p[6]);
    if (p[13] == 1)
        return text + ", Advanced, send " + plural(p[12], "byte", "bytes") + " at " + number(word(p, 10)) +
               ", table offset " + number(word(p, 14));
    return text + ", receive " + plural(p[9], "byte", "bytes") + " at " + number(word(p, 7)) + ", send " +
           plural(p[12], "byte", "bytes") + " at " + number(word(p, 10));
}

// The network side's serial block (sent as 42, read back as 60).
std::string serialBlockFields(View p) {
    return "mode " + number(p[2]) + ", baud rate choice " + number(p[3]) + ", data bits choice " +
           number(p[4]) + ", parity choice " + number(p[5]) + ", stop bits choice " + number(p[6]) +
           ", slave address " + number(p[7]) + ", interface choice " + number(p[9]);
}

std::string networkFields(View bytes) {
    return choice(assignIpModes, bytes[11]) + ", IP " + dotted(bytes, 12) + ", mask " + dotted(bytes, 16) +
           ", gateway " + dotted(bytes, 20) + ", DNS " + dotted(bytes, 24) + ", DNS " + dotted(bytes, 28);
}

// How long a private frame sent by the program is: the length byte counts the bytes between
// it and the checksum, except in the 'D' frame, which is 17 bytes on both links.
std::size_t requestLength(View p) {
    if (p.empty())
        return 0;
    if (p[0] == 0x44)
        return 17;
    return p.size() < 2 ? p.size() : p[1] + 3u;
}

// The same for an answer: the channel status reply carries a byte after its checksum, the
// pass-through and command write answers none at all, and a command record is 17 bytes like
// the 'D' frame it was downloaded as, whatever that frame's length byte said.
std::size_t answerLength(View a) {
    if (a.size() < 2)
        return a.size();
    if (a[0] == 0x04)
        return 17;
    if (a[0] == 0x05)
        return 9;
    if (a[0] == 0x4B)
        return a[1] + 2u;
    return a[1] + 3u;
}

std::optional<std::size_t> answerChecksumAt(View a) {
    if (a.empty() || a[0] == 0x4B || a[0] == 0x47)
        return std::nullopt;
    if (a[0] == 0x05)
        return 7;
    return answerLength(a) - 1;
}

void checkSum(View frame, std::size_t at, FrameDescription& description) {
    if (at >= frame.size() || at == 0)
        return;
    const std::uint8_t expected = sumOf(frame.first(at));
    if (frame[at] != expected)
        description.problems.push_back("checksum " + hexByte(frame[at]) + ", expected " + hexByte(expected));
}

void describeRequest(View frame, FrameDescription& description) {
    const std::size_t length = requestLength(frame);
    if (frame.size() < 3 || frame.size() < length) {
        description.text = "private frame, " + plural(frame.size(), "byte", "bytes");
        description.problems.push_back("frame is " + plural(frame.size(), "byte", "bytes") + ", expected " +
                                       number(std::max<std::size_t>(length, 3)));
        return;
    }
    const View p = frame.first(length);
    std::string& text = description.text;
    switch (p[0]) {
    case 0x43:
        text = p.size() >= 15 ? "channel frame 'C', " + channelFields(p) : "channel frame 'C'";
        break;
    case 0x44:
        text = p.size() >= 16 ? "command frame 'D', " + commandFields(p) : "command frame 'D'";
        break;
    case 0x49:
        text = p.size() >= 7 ? "table piece for " + channelText(p[2]) + " at offset " + number(word(p, 3)) +
                                   ", " + plural(p[5], "byte", "bytes")
                             : "table piece";
        break;
    case 0x03:
        text = "channel record request, " + channelText(p[2]);
        break;
    case 0x04:
        text = "command record request, " + channelText(p[2]) +
               (p.size() >= 4 ? ", record " + number(p[3]) : "");
        break;
    case 0x09:
        text = p.size() >= 7 ? "table read, " + channelText(p[2]) + " at offset " + number(word(p, 3)) +
                                   ", " + plural(p[5], "byte", "bytes")
                             : "table read";
        break;
    case 0x05:
        text = "diagnosis: channel status request, " + channelText(p[2]);
        break;
    case 0x06:
        text = "diagnosis: node status request, " + channelText(p[2]);
        break;
    case 0x45:
        text = "diagnosis: clear errors, " + channelText(p[2]);
        break;
    case 0x08:
        text = p.size() >= 7 ? "memory read at " + number(word(p, 3)) + ", " + plural(p[5], "byte", "bytes")
                             : "memory read";
        break;
    case 0x48:
        text = p.size() >= 6
                   ? "memory write at " + number(word(p, 3)) + ", " + plural(p.size() - 6, "byte", "bytes")
                   : "memory write";
        break;
    case 0x07:
        text = "command data request, " + channelText(p[2]) +
               (p.size() >= 5 ? ", sequence " + number(p[3]) : "");
        break;
    case 0x47:
        text = "command write 'G', " + channelText(p[2]) +
               (p.size() >= 5
                    ? ", sequence " + number(p[3]) + ", " + plural(p.size() - 5, "data byte", "data bytes")
                    : "");
        break;
    case 0x4B:
        text = p.size() <= 4
                   ? "pass-through poll, " + channelText(p[2])
                   : "pass-through to " + channelText(p[2]) + ", " + plural(p.size() - 4, "byte", "bytes");
        break;
    case 0x42:
        text = p.size() >= 12 ? "network-side serial block, " + serialBlockFields(p)
                              : "network-side serial block";
        break;
    case 0x60:
        text = "network-side serial block request";
        break;
    case 0x4F:
        text = p[2] == 1 ? "configuration begins" : "configuration ends";
        break;
    case 0x01:
        text = "identification request";
        break;
    case 0xEB:
        text = "remote reset";
        break;
    default:
        text = "private frame " + hexByte(p[0]) + ", " + plural(p.size(), "byte", "bytes");
        break;
    }
    checkSum(p, p.size() - 1, description);
}

// The acknowledgement a request gets when all is well; empty when its answer carries data.
std::vector<std::uint8_t> expectedAcknowledgement(View q) {
    if (q.size() < 3)
        return {};
    const std::uint8_t channel = q[2];
    switch (q[0]) {
    case 0x43:
    case 0x44:
        return {q[0], 0x01, channel, static_cast<std::uint8_t>(q[0] + 1 + channel)};
    case 0x49:
    case 0x42:
    case 0x48:
        return {q[0], 0x00, q[0]};
    case 0x45:
        return std::vector<std::uint8_t>(
            q.begin(), q.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, q.size())));
    case 0x47:
        if (q.size() == 8)
            return {0x47, 0x01, channel};
        return {0x47, 0x01, channel, 0x47};
    default:
        return {};
    }
}

void describeAnswer(View frame, View request, FrameDescription& description) {
    if (frame.empty()) {
        description.text = "empty answer";
        return;
    }
    const std::size_t length = std::min(answerLength(frame), frame.size());
    const View a = frame.first(length);
    std::string& text = description.text;
    const auto need = [&](std::size_t n) { return a.size() >= n; };
    switch (a[0]) {
    case 0x43:
        text = need(3) ? "channel frame acknowledged, " + channelText(a[2]) : "channel frame acknowledged";
        break;
    case 0x44:
        text = need(3) ? "command frame acknowledged, " + channelText(a[2]) : "command frame acknowledged";
        break;
    case 0x49:
        text = "table piece acknowledged";
        break;
    case 0x03:
        text = need(15) ? "channel record, " + channelFields(a) : "channel record";
        break;
    case 0x04:
        text = need(17) ? "command record, " + commandFields(a) : "command record";
        break;
    case 0x09:
        text = need(3) ? "table bytes, " + channelText(a[2]) + ", " +
                             plural(a[1] > 0 ? a[1] - 1u : 0, "byte", "bytes")
                       : "table bytes";
        break;
    case 0x05:
        text = need(8) ? "diagnosis: channel status, " + channelText(a[2]) + ", state " +
                             choice(channelStates, std::min<std::uint8_t>(a[3], 3)) + ", " + number(a[4]) +
                             " requests, " + number(a[5]) + " responses, " + number(a[6]) + " errors"
                       : "diagnosis: channel status";
        break;
    case 0x06:
        text = need(3) ? "diagnosis: node status, " + channelText(a[2]) + ", " +
                             plural(a[1] > 0 ? a[1] - 1u : 0, "command", "commands")
                       : "diagnosis: node status";
        break;
    case 0x45:
        text = need(3) ? "diagnosis: errors cleared, " + channelText(a[2]) : "diagnosis: errors cleared";
        break;
    case 0x08:
        text = need(5) ? "memory data at " + number(word(a, 3)) + ", " +
                             plural(a[1] > 3 ? a[1] - 3u : 0, "byte", "bytes")
                       : "memory data";
        break;
    case 0x48:
        text = "memory write acknowledged";
        break;
    case 0x07:
        text = need(4) ? "command data, " + channelText(a[2]) + ", sequence " + number(a[3]) + ", " +
                             plural(a[1] > 2 ? a[1] - 2u : 0, "byte", "bytes")
                       : "command data";
        break;
    case 0x47:
        text = need(3) ? "command write acknowledged, " + channelText(a[2]) : "command write acknowledged";
        break;
    case 0x4B:
        text = need(2) ? "pass-through answer, " + plural(a[1], "byte", "bytes") : "pass-through answer";
        break;
    case 0x42:
        text = "network-side serial block acknowledged";
        break;
    case 0x60:
        text = need(12) ? "network-side serial block, " + serialBlockFields(a) : "network-side serial block";
        break;
    case 0x4F:
        text = "configuration answer, " + plural(a.size(), "byte", "bytes");
        break;
    case 0x01:
        text = need(3) ? std::string("identification answer, device type ") + hexByte(a[2]) +
                             (a[2] == 0x09 ? " (Vela-3H-RTU)" : "")
                       : "identification answer";
        break;
    default:
        text = "private answer " + hexByte(a[0]) + ", " + plural(a.size(), "byte", "bytes");
        break;
    }
    if (answerLength(frame) > frame.size())
        description.problems.push_back("answer is " + plural(frame.size(), "byte", "bytes") + ", expected " +
                                       number(answerLength(frame)));
    else if (const auto at = answerChecksumAt(a))
        checkSum(a, *at, description);
    if (request.empty())
        return;
    const auto expected = expectedAcknowledgement(request);
    if (!expected.empty()) {
        const bool same =
            a.size() >= expected.size() && std::equal(expected.begin(), expected.end(), a.begin());
        if (!same)
            description.problems.push_back("expected acknowledgement " + hexBytes(expected));
    } else if (a[0] != request[0]) {
        description.problems.push_back("answer to " + hexByte(request[0]) + " expected");
    }
}

void describeTunnel(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    if (!context.sent) {
        if (bytes.size() <= tunnelAnswerOffset) {
            description.text = "tunnel answer, " + plural(bytes.size(), "byte", "bytes");
            description.problems.push_back("shorter than the tunnel header");
            return;
        }
        const View request = context.request.size() > tunnelHeaderLength
                                 ? context.request.subspan(tunnelHeaderLength)
                                 : View{};
        describeAnswer(bytes.subspan(tunnelAnswerOffset), request, description);
        return;
    }
    if (bytes.size() <= tunnelHeaderLength) {
        description.text = "tunnel frame, " + plural(bytes.size(), "byte", "bytes");
        description.problems.push_back("shorter than the tunnel header");
        return;
    }
    describeRequest(bytes.subspan(tunnelHeaderLength), description);
    const std::size_t lengthField = word(bytes, 4);
    if (lengthField != bytes.size() - 6)
        description.problems.push_back("tunnel length " + number(lengthField) + ", expected " +
                                       number(bytes.size() - 6));
    constexpr std::array<std::uint8_t, 5> fixed{0x01, 0x03, 0xFE, 0x6F, 0x00};
    if (bytes[2] != 0 || bytes[3] != 0 || !std::equal(fixed.begin(), fixed.end(), bytes.begin() + 6) ||
        bytes[12] != 0x0D || bytes[13] != 0x0D)
        description.problems.push_back("tunnel header is not 01 03 FE 6F");
}

void describeManagement(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    std::string& text = description.text;
    if (bytes.size() < 8) {
        text = context.sent ? "management request" : "management answer";
        text += ", " + plural(bytes.size(), "byte", "bytes");
        description.problems.push_back("shorter than the management header");
        return;
    }
    const std::uint8_t code = bytes[3];
    if (context.sent) {
        switch (code) {
        case 0x0A:
            text = "identity request '" + std::string(bytes.begin() + 8, bytes.end()) + "'";
            break;
        case 0x05:
            text = "network parameters read request";
            break;
        case 0x06:
            text = bytes.size() >= 32 ? "network parameters write, " + networkFields(bytes)
                                      : "network parameters write";
            break;
        case 0x03:
            text = "search request";
            break;
        default:
            text = "management request " + hexByte(code) + ", " + plural(bytes.size(), "byte", "bytes");
            break;
        }
        const std::size_t lengthField = static_cast<std::size_t>(word(bytes, 4)) << 16 | word(bytes, 6);
        if (lengthField != bytes.size() - 8)
            description.problems.push_back("length " + number(lengthField) + ", expected " +
                                           number(bytes.size() - 8));
        return;
    }
    switch (code) {
    case 0x0A:
        text = "identity answer";
        if (bytes[7] != 0x08)
            description.problems.push_back("expected acknowledgement 00 00 00 0A 00 00 00 08");
        break;
    case 0x05:
        text = bytes.size() >= 32 ? "network parameters, " + networkFields(bytes) : "network parameters";
        break;
    case 0x06:
        text = "network parameters written";
        break;
    default:
        text = "management answer " + hexByte(code) + ", " + plural(bytes.size(), "byte", "bytes");
        break;
    }
    if (bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0)
        description.problems.push_back("header is not 00 00 00");
    if (context.request.size() >= 4 && context.request[3] != code)
        description.problems.push_back("answer to " + hexByte(context.request[3]) + " expected");
}

void describeSearch(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    if (context.sent) {
        description.text = "search request";
        if (bytes.size() < 4 || bytes[3] != 0x03)
            description.problems.push_back("request code is not 00 00 00 03");
        return;
    }
    if (bytes.size() < 40) {
        description.text = "search answer, " + plural(bytes.size(), "byte", "bytes");
    } else {
        std::string model = "Other equipment";
        if (bytes[10] == 0xF8 && bytes[11] == 0x0C)
            model = "Vela-3H-TCP";
        else if (bytes[10] == 0xF0 && bytes[11] == 0x3C)
            model = "Vela-1H-TCP";
        char mac[18];
        std::snprintf(mac, sizeof mac, "%02x-%02x-%02x-%02x-%02x-%02x", bytes[28], bytes[29], bytes[30],
                      bytes[31], bytes[32], bytes[33]);
        description.text = "search answer: " + model + ", " + dotted(bytes, 36) + ", firmware " +
                           number(word(bytes, 24)) + '.' + number(word(bytes, 26)) + ", MAC " + mac;
        if (bytes.size() >= 68)
            description.text += word(bytes, 64) == 0 && word(bytes, 66) == 1
                                    ? ", Allows remote configuration"
                                    : ", Disable remote configuration";
    }
    if (bytes.size() < 4 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0x03)
        description.problems.push_back("header is not 00 00 00 03");
}

// CRC-16 of Modbus RTU (polynomial 0xA001 reflected, start 0xFFFF).
std::uint16_t modbusCrc(View bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::string registerRange(std::size_t first, std::size_t count) {
    if (count == 1)
        return "register " + number(first);
    return "registers " + number(first) + '-' + number(first + count - 1);
}

std::string modbusException(std::uint8_t code) {
    switch (code) {
    case 1:
        return "illegal function";
    case 2:
        return "illegal data address";
    case 3:
        return "illegal data value";
    case 4:
        return "slave device failure";
    case 6:
        return "slave device busy";
    case 10:
        return "gateway path unavailable";
    case 11:
        return "gateway target failed to respond";
    default:
        return "code " + number(code);
    }
}

// A Modbus PDU (function code first) of a request or an answer. `request` is the request's
// PDU when known, to check an answer against.
void describeModbusPdu(View pdu, View request, bool sent, const std::string& unit, FrameDescription& description) {
    std::string& text = description.text;
    if (pdu.empty()) {
        text = sent ? "Modbus request, no function" : "Modbus answer, no function";
        description.problems.push_back("no function code");
        return;
    }
    const std::uint8_t function = pdu[0];
    const bool readFunction = function == 0x03 || function == 0x04;
    const char* table = function == 0x03 ? "holding" : "input";
    if (sent) {
        if (readFunction && pdu.size() == 5) {
            text = std::string("Modbus read ") + table + ' ' + registerRange(word(pdu, 1), word(pdu, 3));
        } else if (function == 0x10 && pdu.size() >= 6) {
            const std::size_t count = word(pdu, 3);
            text = "Modbus write " + registerRange(word(pdu, 1), count);
            if (static_cast<std::size_t>(pdu[5]) != count * 2 || pdu.size() != 6 + count * 2)
                description.problems.push_back("byte count " + number(pdu[5]) + " for " +
                                               plural(count, "register", "registers"));
        } else {
            text = "Modbus request, function " + hexByte(function) + ", " + plural(pdu.size(), "byte", "bytes");
        }
        text += ", " + unit;
        return;
    }
    if ((function & 0x80) != 0) {
        text = "Modbus exception to function " + hexByte(static_cast<std::uint8_t>(function & 0x7F)) + ": " +
               (pdu.size() >= 2 ? modbusException(pdu[1]) : std::string("no code")) + ", " + unit;
        if (pdu.size() != 2)
            description.problems.push_back("exception is " + plural(pdu.size(), "byte", "bytes") + ", expected 2");
    } else if (readFunction && pdu.size() >= 2) {
        const std::size_t values = (pdu.size() - 2) / 2;
        text = "Modbus answer, " + plural(values, "register", "registers") + ", " + unit;
        if (static_cast<std::size_t>(pdu[1]) != pdu.size() - 2)
            description.problems.push_back("byte count " + number(pdu[1]) + ", expected " + number(pdu.size() - 2));
        else if (request.size() == 5 && request[0] == function && word(request, 3) != values)
            description.problems.push_back(plural(word(request, 3), "register", "registers") + " asked");
    } else if (function == 0x10 && pdu.size() == 5) {
        text = "Modbus write acknowledged, " + registerRange(word(pdu, 1), word(pdu, 3)) + ", " + unit;
    } else {
        text = "Modbus answer, function " + hexByte(function) + ", " + plural(pdu.size(), "byte", "bytes") + ", " +
               unit;
    }
    if (!request.empty() && (function & 0x7F) != request[0])
        description.problems.push_back("answer to function " + hexByte(request[0]) + " expected");
}

// Modbus TCP: transaction, protocol 0, length, unit, then the PDU.
void describeModbusTcp(const FrameContext& context, FrameDescription& description) {
    constexpr std::size_t header = 7;
    const View bytes = context.bytes;
    if (bytes.size() < header + 1) {
        description.text = std::string(context.sent ? "Modbus request" : "Modbus answer") + ", " +
                           plural(bytes.size(), "byte", "bytes");
        description.problems.push_back("shorter than the Modbus TCP header");
        return;
    }
    const View request = context.request.size() > header ? context.request.subspan(header) : View{};
    describeModbusPdu(bytes.subspan(header), request, context.sent, "unit " + number(bytes[6]), description);
    if (word(bytes, 2) != 0)
        description.problems.push_back("protocol " + number(word(bytes, 2)) + ", expected 0");
    if (word(bytes, 4) != bytes.size() - 6)
        description.problems.push_back("length " + number(word(bytes, 4)) + ", expected " + number(bytes.size() - 6));
    if (!context.sent && context.request.size() >= header && word(bytes, 0) != word(context.request, 0))
        description.problems.push_back("answer to transaction " + number(word(context.request, 0)) + " expected");
}

// Modbus RTU: slave address, the PDU, CRC low byte first.
void describeModbusRtu(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    if (bytes.size() < 4) {
        description.text = std::string(context.sent ? "Modbus request" : "Modbus answer") + ", " +
                           plural(bytes.size(), "byte", "bytes");
        description.problems.push_back("shorter than a Modbus RTU frame");
        return;
    }
    const View request =
        context.request.size() >= 4 ? context.request.subspan(1, context.request.size() - 3) : View{};
    describeModbusPdu(bytes.subspan(1, bytes.size() - 3), request, context.sent, "slave " + number(bytes[0]),
                      description);
    const std::uint16_t crc = modbusCrc(bytes.first(bytes.size() - 2));
    const auto sent = static_cast<std::uint16_t>(bytes[bytes.size() - 2] | bytes[bytes.size() - 1] << 8);
    if (crc != sent) {
        char text[40];
        std::snprintf(text, sizeof text, "CRC %04X, expected %04X", sent, crc);
        description.problems.emplace_back(text);
    }
}

} // namespace

std::string FrameDescription::line() const {
    std::string result = text;
    for (const std::string& problem : problems)
        result += " [" + problem + "]";
    return result;
}

FrameDescription describeFrame(const FrameContext& context) {
    FrameDescription description;
    switch (context.port) {
    case FramePort::Configuration:
        describeTunnel(context, description);
        break;
    case FramePort::Management:
        describeManagement(context, description);
        break;
    case FramePort::Search:
        describeSearch(context, description);
        break;
    case FramePort::Serial:
        if (context.sent)
            describeRequest(context.bytes, description);
        else
            describeAnswer(context.bytes, context.request, description);
        break;
    case FramePort::ModbusTcp:
        describeModbusTcp(context, description);
        break;
    case FramePort::ModbusRtu:
        describeModbusRtu(context, description);
        break;
    }
    return description;
}

} // namespace korvan
