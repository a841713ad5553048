/*
 * Turns one captured frame into a readable line and a list of problems found in it, for each port
 * the link uses: the configuration tunnel, management, search, the gateway's serial frames, Modbus
 * TCP and Modbus RTU. describeFrame picks the describer by port. The gateway's own frames go
 * through describeRequest and describeAnswer, which cut the frame to the length its layout gives,
 * name its kind from the frame table, and read its fields through fieldReaders once it is long
 * enough. They then check its checksum and, for an answer, whether it fits the request it answers.
 * Problems are collected rather than stopping the description, and line() appends each in
 * brackets.
 */
#include "link/FrameDescription.h"

#include "base/Checksum.h"
#include "link/ConfigurationFrames.h"
#include "link/FrameTable.h"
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

// The raw byte indexes the names; a value past the list is shown as its number, so networkModes
// with 2 gives "2".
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
    // The high byte comes first: bytes 01 2C read as 300.
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::string channelText(std::uint8_t index) {
    // Channels are shown from 1: index 0 is "channel 1".
    return "channel " + number(index + 1u);
}

std::string dotted(View bytes, std::size_t at) {
    return number(bytes[at]) + '.' + number(bytes[at + 1]) + '.' + number(bytes[at + 2]) + '.' +
           number(bytes[at + 3]);
}

std::string plural(std::size_t count, const char* one, const char* many) {
    // Only a count of exactly 1 takes the singular: 0 gives "0 commands".
    return number(count) + ' ' + (count == 1 ? one : many);
}

// The fields of a 'C' frame and of the channel record an upload reads, which shares its layout.
std::string channelFields(View p) {
    // Byte positions: 2 channel, 3 master type, 4 polling, 5-6 delay, 7-8 response time-out, 9
    // repetitions, 10 mode, 11 command count, 12 time-out action, 13 successive time-outs; the
    // text follows a different order than the bytes.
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
    // With byte 13 at 1 the Advanced form shows its send range and the table offset at bytes 14-15
    // instead of the receive range at bytes 7-9.
    if (p[13] == 1)
        return text + ", Advanced, send " + plural(p[12], "byte", "bytes") + " at " + number(word(p, 10)) +
               ", table offset " + number(word(p, 14));
    return text + ", receive " + plural(p[9], "byte", "bytes") + " at " + number(word(p, 7)) + ", send " +
           plural(p[12], "byte", "bytes") + " at " + number(word(p, 10));
}

// The network side's serial block (sent as 42, read back as 60).
std::string serialBlockFields(View p) {
    // Every setting is printed as its raw choice number, not a name; byte 8 is not shown.
    return "mode " + number(p[2]) + ", baud rate choice " + number(p[3]) + ", data bits choice " +
           number(p[4]) + ", parity choice " + number(p[5]) + ", stop bits choice " + number(p[6]) +
           ", slave address " + number(p[7]) + ", interface choice " + number(p[9]);
}

std::string networkFields(View bytes) {
    // Reads up to byte 31, so callers only use it on frames of at least 32 bytes; five dotted
    // addresses follow the mode byte at 11.
    return choice(assignIpModes, bytes[11]) + ", IP " + dotted(bytes, 12) + ", mask " + dotted(bytes, 16) +
           ", gateway " + dotted(bytes, 20) + ", DNS " + dotted(bytes, 24) + ", DNS " + dotted(bytes, 28);
}

using Reader = std::string (*)(View);

// The fields of each kind's frames, read once the frame is as long as its layout's minimum;
// each gives the text that follows the kind's name.
std::string channelOnly(View f) {
    return ", " + channelText(f[2]);
}
std::string channelFrameFields(View f) {
    return ", " + channelFields(f);
}
std::string commandFrameFields(View f) {
    return ", " + commandFields(f);
}
std::string tableRange(View f) {
    return channelText(f[2]) + " at offset " + number(word(f, 3)) + ", " + plural(f[5], "byte", "bytes");
}
std::string tablePieceFields(View f) {
    return " for " + tableRange(f);
}
std::string tableReadFields(View f) {
    return ", " + tableRange(f);
}
std::string commandRecordRequestFields(View f) {
    // The record byte is shown only when the frame holds a fourth byte.
    return channelOnly(f) + (f.size() >= 4 ? ", record " + number(f[3]) : "");
}
std::string memoryReadFields(View f) {
    return " at " + number(word(f, 3)) + ", " + plural(f[5], "byte", "bytes");
}
std::string memoryWriteFields(View f) {
    // The data count is the frame size less six: a 10-byte write shows "4 bytes".
    return " at " + number(word(f, 3)) + ", " + plural(f.size() - 6, "byte", "bytes");
}
std::string commandDataRequestFields(View f) {
    return channelOnly(f) + (f.size() >= 5 ? ", sequence " + number(f[3]) : "");
}
std::string commandWriteFields(View f) {
    // The sequence and data count are shown only from five bytes on; data is the size less five.
    return channelOnly(f) + (f.size() >= 5 ? ", sequence " + number(f[3]) + ", " +
                                                 plural(f.size() - 5, "data byte", "data bytes")
                                           : "");
}
std::string passThroughFields(View f) {
    // A frame of at most four bytes is read as a poll; a longer one shows the bytes past the first
    // four.
    return f.size() <= 4 ? " poll, " + channelText(f[2])
                         : " to " + channelText(f[2]) + ", " + plural(f.size() - 4, "byte", "bytes");
}
std::string serialBlockText(View f) {
    return ", " + serialBlockFields(f);
}
std::string configurationStep(View f) {
    // Only a 1 reads as the start; any other value is shown as the end.
    return f[2] == 1 ? " begins" : " ends";
}

// The count a reply's length byte gives after the bytes it always has.
std::size_t countAfter(View f, std::size_t fixed) {
    // The length byte less the fixed bytes, floored at zero so a short length cannot wrap: f[1] of
    // 5 with fixed 1 gives 4, f[1] of 1 gives 0.
    return f[1] > fixed ? f[1] - fixed : 0;
}
std::string tableBytesFields(View f) {
    return channelOnly(f) + ", " + plural(countAfter(f, 1), "byte", "bytes");
}
std::string channelStatusFields(View f) {
    // The state is clamped to 3, so any value above it shows as RECEIVING rather than falling back
    // to its number.
    return channelOnly(f) + ", state " + choice(channelStates, std::min<std::uint8_t>(f[3], 3)) + ", " +
           number(f[4]) + " requests, " + number(f[5]) + " responses, " + number(f[6]) + " errors";
}
std::string nodeStatusFields(View f) {
    return channelOnly(f) + ", " + plural(countAfter(f, 1), "command", "commands");
}
std::string memoryDataFields(View f) {
    return " at " + number(word(f, 3)) + ", " + plural(countAfter(f, 3), "byte", "bytes");
}
std::string commandDataFields(View f) {
    return channelOnly(f) + ", sequence " + number(f[3]) + ", " + plural(countAfter(f, 2), "byte", "bytes");
}
std::string passThroughAnswerFields(View f) {
    // The count is the reply's length byte as it stands, with nothing taken off.
    return ", " + plural(f[1], "byte", "bytes");
}
std::string configurationAnswerFields(View f) {
    // The count is the whole frame's size.
    return ", " + plural(f.size(), "byte", "bytes");
}
std::string identificationFields(View f) {
    // The device type is shown in hex and named only when it equals serialGatewayType.
    return ", device type " + hexByte(f[2]) + (f[2] == serialGatewayType ? " (Vela-3H-RTU)" : "");
}

// Per kind code, the readers for the sent frame and for its answer; a nullptr reader shows the
// kind's name alone.
struct FieldReaders {
    std::uint8_t code;
    Reader request;
    Reader answer;
};

// readerOf takes the first entry whose code matches, so each code is listed once.
constexpr std::array<FieldReaders, 18> fieldReaders{{
    {frame_kind::ChannelFrame, channelFrameFields, channelOnly},
    {frame_kind::CommandFrame, commandFrameFields, channelOnly},
    {frame_kind::TablePiece, tablePieceFields, nullptr},
    {frame_kind::SerialBlock, serialBlockText, nullptr},
    {frame_kind::Configuration, configurationStep, configurationAnswerFields},
    {frame_kind::Identification, nullptr, identificationFields},
    {frame_kind::ChannelRecordRead, channelOnly, channelFrameFields},
    {frame_kind::CommandRecordRead, commandRecordRequestFields, commandFrameFields},
    {frame_kind::TableRead, tableReadFields, tableBytesFields},
    {frame_kind::SerialBlockRead, nullptr, serialBlockText},
    {frame_kind::ChannelStatus, channelOnly, channelStatusFields},
    {frame_kind::NodeStatus, channelOnly, nodeStatusFields},
    {frame_kind::ClearErrors, channelOnly, channelOnly},
    {frame_kind::MemoryRead, memoryReadFields, memoryDataFields},
    {frame_kind::MemoryWrite, memoryWriteFields, nullptr},
    {frame_kind::CommandData, commandDataRequestFields, commandDataFields},
    {frame_kind::CommandWrite, commandWriteFields, channelOnly},
    {frame_kind::PassThrough, passThroughFields, passThroughAnswerFields},
}};

Reader readerOf(std::uint8_t code, bool sent) {
    for (const FieldReaders& readers : fieldReaders)
        if (readers.code == code)
            return sent ? readers.request : readers.answer;
    return nullptr;
}

// The frame's kind by name, with its fields where it is long enough to hold them; a kind the
// table does not name is given by its code and length.
std::string kindText(View frame, bool sent) {
    const FrameKind* kind = findFrameKind(frame[0]);
    const FrameLayout* layout = kind == nullptr ? nullptr : sent ? &kind->request : &kind->answer;
    // A kind the table lacks, or a layout without a name, is shown by its first byte and size.
    if (layout == nullptr || layout->name == nullptr)
        return (sent ? "private frame " : "private answer ") + hexByte(frame[0]) + ", " +
               plural(frame.size(), "byte", "bytes");
    std::string text = layout->name;
    // Fields are read only when the layout gives a minimum and the frame reaches it, so a reader
    // never indexes past a layout's fixed bytes.
    if (layout->minimum != 0 && frame.size() >= layout->minimum)
        if (const Reader reader = readerOf(frame[0], sent))
            text += reader(frame);
    return text;
}

void checkSum(View frame, std::size_t at, FrameDescription& description) {
    // A position of 0 has no bytes to sum, and one past the end has no checksum byte, so neither
    // is checked.
    if (at >= frame.size() || at == 0)
        return;
    // The sum covers every byte before the checksum position.
    const std::uint8_t expected = linkChecksum(frame.first(at));
    if (frame[at] != expected)
        description.problems.push_back("checksum " + hexByte(frame[at]) + ", expected " + hexByte(expected));
}

void describeRequest(View frame, FrameDescription& description) {
    // With no length from the layout, the whole capture is taken as the frame.
    const std::size_t length = requestFrameLength(frame).value_or(frame.size());
    // A frame under three bytes or shorter than its layout says is shown as private: a 2-byte
    // capture with no known length reports "expected 3".
    if (frame.size() < 3 || frame.size() < length) {
        description.text = "private frame, " + plural(frame.size(), "byte", "bytes");
        description.problems.push_back("frame is " + plural(frame.size(), "byte", "bytes") + ", expected " +
                                       number(std::max<std::size_t>(length, 3)));
        return;
    }
    // Bytes past the layout's length are left out, and the checksum is the last byte of what
    // remains.
    const View p = frame.first(length);
    description.text = kindText(p, true);
    checkSum(p, p.size() - 1, description);
}

// The answer beside the request it answers: the acknowledgement expected, or the same kind.
void checkAgainstRequest(View answer, View request, FrameDescription& description) {
    // A request that foretells an acknowledgement needs the answer to begin with exactly those
    // bytes; any other request needs the answer to be of its own kind.
    const Bytes expected = expectedAcknowledgement(request);
    if (!expected.empty()) {
        const bool same =
            answer.size() >= expected.size() && std::equal(expected.begin(), expected.end(), answer.begin());
        if (!same)
            description.problems.push_back("expected acknowledgement " + hexBytes(expected));
    } else if (answer[0] != request[0]) {
        description.problems.push_back("answer to " + hexByte(request[0]) + " expected");
    }
}

void describeAnswer(View frame, View request, FrameDescription& description) {
    if (frame.empty()) {
        description.text = "empty answer";
        return;
    }
    std::size_t length = answerFrameLength(frame);
    // An acknowledgement the request foretells is as long as foretold: the command write's
    // answer to a write of eight bytes closes without its letter.
    if (const Bytes acknowledgement = expectedAcknowledgement(request);
        !acknowledgement.empty() && frame.size() >= acknowledgement.size() &&
        std::equal(acknowledgement.begin(), acknowledgement.end(), frame.begin()))
        length = acknowledgement.size();
    // A capture shorter than the expected length is kept whole and reported rather than cut.
    const View a = frame.first(std::min(length, frame.size()));
    description.text = kindText(a, false);
    // The checksum is checked only on a complete answer whose layout gives a checksum position.
    if (length > frame.size())
        description.problems.push_back("answer is " + plural(frame.size(), "byte", "bytes") + ", expected " +
                                       number(length));
    else if (const auto at = answerChecksumAt(a))
        checkSum(a, *at, description);
    // With no request known, the answer is described on its own.
    if (!request.empty())
        checkAgainstRequest(a, request, description);
}

void describeTunnel(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    if (!context.sent) {
        // The inner answer starts at tunnelAnswerOffset; the request's inner frame starts after
        // tunnelHeaderLength and is empty when nothing follows the header.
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
    // The inner frame is described first, so the tunnel's own problems come after the inner
    // frame's.
    describeRequest(bytes.subspan(tunnelHeaderLength), description);
    // The length field at bytes 4-5 counts the bytes after the first six: a 20-byte frame needs
    // 14.
    const std::size_t lengthField = word(bytes, 4);
    if (lengthField != bytes.size() - 6)
        description.problems.push_back("tunnel length " + number(lengthField) + ", expected " +
                                       number(bytes.size() - 6));
    // The marks and byte 10 share one message.
    if (!hasTunnelMarks(bytes) || bytes[10] != 0x00)
        description.problems.push_back("tunnel header is not 01 03 FE 6F");
}

void describeManagementRequest(View bytes, FrameDescription& description) {
    std::string& text = description.text;
    const std::uint8_t code = bytes[3];
    switch (code) {
    case management_code::Identity:
        // The text is bytes 8 onward, taken as characters.
        text = "identity request '" + std::string(bytes.begin() + 8, bytes.end()) + "'";
        break;
    case management_code::NetworkRead:
        text = "network parameters read request";
        break;
    case management_code::NetworkWrite:
        // The fields are read only from 32 bytes on, since networkFields reads up to byte 31.
        text = bytes.size() >= 32 ? "network parameters write, " + networkFields(bytes)
                                  : "network parameters write";
        break;
    case management_code::Search:
        text = "search request";
        break;
    default:
        text = "management request " + hexByte(code) + ", " + plural(bytes.size(), "byte", "bytes");
        break;
    }
    // The length is the 32-bit big-endian value at bytes 4-7 and must count the bytes past the
    // 8-byte header: a 40-byte frame needs 32.
    const std::size_t lengthField = static_cast<std::size_t>(word(bytes, 4)) << 16 | word(bytes, 6);
    if (lengthField != bytes.size() - 8)
        description.problems.push_back("length " + number(lengthField) + ", expected " +
                                       number(bytes.size() - 8));
}

void describeManagementAnswer(View bytes, View request, FrameDescription& description) {
    std::string& text = description.text;
    const std::uint8_t code = bytes[3];
    switch (code) {
    case management_code::Identity:
        text = "identity answer";
        // An identity answer whose byte 7 is not 0x08 is kept but reported.
        if (bytes[7] != 0x08)
            description.problems.push_back("expected acknowledgement 00 00 00 0A 00 00 00 08");
        break;
    case management_code::NetworkRead:
        text = bytes.size() >= 32 ? "network parameters, " + networkFields(bytes) : "network parameters";
        break;
    case management_code::NetworkWrite:
        text = "network parameters written";
        break;
    default:
        text = "management answer " + hexByte(code) + ", " + plural(bytes.size(), "byte", "bytes");
        break;
    }
    // The header is checked whatever the code.
    if (bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0)
        description.problems.push_back("header is not 00 00 00");
    // The code is compared with the request's only when the request holds a code byte.
    if (request.size() >= 4 && request[3] != code)
        description.problems.push_back("answer to " + hexByte(request[3]) + " expected");
}

void describeManagement(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    // Under eight bytes neither the code nor the length is read.
    if (bytes.size() < 8) {
        description.text = context.sent ? "management request" : "management answer";
        description.text += ", " + plural(bytes.size(), "byte", "bytes");
        description.problems.push_back("shorter than the management header");
        return;
    }
    if (context.sent)
        describeManagementRequest(bytes, description);
    else
        describeManagementAnswer(bytes, context.request, description);
}

void describeSearch(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    if (context.sent) {
        description.text = "search request";
        // A sent search is only checked for its code byte.
        if (bytes.size() < 4 || bytes[3] != management_code::Search)
            description.problems.push_back("request code is not 00 00 00 03");
        return;
    }
    // Fields are read up to byte 39, so shorter answers are shown by size only.
    if (bytes.size() < 40) {
        description.text = "search answer, " + plural(bytes.size(), "byte", "bytes");
    } else {
        std::string model = "Other equipment";
        // The model is chosen from bytes 10-11; other pairs show as other equipment.
        if (bytes[10] == 0xF8 && bytes[11] == 0x0C)
            model = "Vela-3H-TCP";
        else if (bytes[10] == 0xF0 && bytes[11] == 0x3C)
            model = "Vela-1H-TCP";
        char mac[18];
        std::snprintf(mac, sizeof mac, "%02x-%02x-%02x-%02x-%02x-%02x", bytes[28], bytes[29], bytes[30],
                      bytes[31], bytes[32], bytes[33]);
        description.text = "search answer: " + model + ", " + dotted(bytes, 36) + ", firmware " +
                           number(word(bytes, 24)) + '.' + number(word(bytes, 26)) + ", MAC " + mac;
        // The remote-configuration flag is read only from 68 bytes on; only words 0 and 1 at 64
        // and 66 read as allowed, and any other pair reads as disabled.
        if (bytes.size() >= 68)
            description.text += word(bytes, 64) == 0 && word(bytes, 66) == 1
                                    ? ", Allows remote configuration"
                                    : ", Disable remote configuration";
    }
    // The header is checked for answers of any length.
    if (bytes.size() < 4 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0 ||
        bytes[3] != management_code::Search)
        description.problems.push_back("header is not 00 00 00 03");
}

std::string registerRange(std::size_t first, std::size_t count) {
    // Otherwise the range runs from first to first + count - 1: first 100 with count 3 gives
    // "registers 100-102".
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
        // Exception codes not listed are shown by number.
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
    // Functions 3 and 4 are reads; the table name is used only for them.
    const bool readFunction = function == 0x03 || function == 0x04;
    const char* table = function == 0x03 ? "holding" : "input";
    if (sent) {
        // A read request is exactly five bytes: function, first register, register count.
        if (readFunction && pdu.size() == 5) {
            text = std::string("Modbus read ") + table + ' ' + registerRange(word(pdu, 1), word(pdu, 3));
        } else if (function == 0x10 && pdu.size() >= 6) {
            const std::size_t count = word(pdu, 3);
            text = "Modbus write " + registerRange(word(pdu, 1), count);
            // The byte count must be twice the register count and the PDU exactly six bytes plus
            // that: two registers need a count of 4 and a 10-byte PDU.
            if (static_cast<std::size_t>(pdu[5]) != count * 2 || pdu.size() != 6 + count * 2)
                description.problems.push_back("byte count " + number(pdu[5]) + " for " +
                                               plural(count, "register", "registers"));
        } else {
            text = "Modbus request, function " + hexByte(function) + ", " + plural(pdu.size(), "byte", "bytes");
        }
        text += ", " + unit;
        return;
    }
    // A set high bit marks an exception; the function is shown without it, and an exception PDU is
    // two bytes.
    if ((function & 0x80) != 0) {
        text = "Modbus exception to function " + hexByte(static_cast<std::uint8_t>(function & 0x7F)) + ": " +
               (pdu.size() >= 2 ? modbusException(pdu[1]) : std::string("no code")) + ", " + unit;
        if (pdu.size() != 2)
            description.problems.push_back("exception is " + plural(pdu.size(), "byte", "bytes") + ", expected 2");
    } else if (readFunction && pdu.size() >= 2) {
        // Registers are the bytes after the function and count bytes, halved; the request's count
        // is compared only when the byte count is consistent and the request is a read of the same
        // function.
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
    // The high bit is cleared first so an exception still matches the request it answers.
    if (!request.empty() && (function & 0x7F) != request[0])
        description.problems.push_back("answer to function " + hexByte(request[0]) + " expected");
}

// Modbus TCP: transaction, protocol 0, length, unit, then the PDU.
void describeModbusTcp(const FrameContext& context, FrameDescription& description) {
    constexpr std::size_t header = 7;
    const View bytes = context.bytes;
    // The frame needs the seven header bytes and at least a function code; the unit is byte 6.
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
    // The length counts the bytes after the first six: a 12-byte frame needs 6.
    if (word(bytes, 4) != bytes.size() - 6)
        description.problems.push_back("length " + number(word(bytes, 4)) + ", expected " + number(bytes.size() - 6));
    // The transaction is compared only for an answer whose request is known.
    if (!context.sent && context.request.size() >= header && word(bytes, 0) != word(context.request, 0))
        description.problems.push_back("answer to transaction " + number(word(context.request, 0)) + " expected");
}

// Modbus RTU: slave address, the PDU, CRC low byte first.
void describeModbusRtu(const FrameContext& context, FrameDescription& description) {
    const View bytes = context.bytes;
    // Four bytes is the least that holds an address, a function and the two CRC bytes; the PDU
    // lies between the address and the CRC.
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
    const std::uint16_t crc = modbusRtuCrc(bytes.first(bytes.size() - 2));
    // The CRC is stored low byte first: 34 12 reads as 0x1234.
    const auto sent = static_cast<std::uint16_t>(bytes[bytes.size() - 2] | bytes[bytes.size() - 1] << 8);
    if (crc != sent) {
        char text[40];
        std::snprintf(text, sizeof text, "CRC %04X, expected %04X", sent, crc);
        description.problems.emplace_back(text);
    }
}

} // namespace

// Problems follow the text in the order they were found, each in brackets.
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
        // Serial frames are the gateway's own frames with no tunnel around them.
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
