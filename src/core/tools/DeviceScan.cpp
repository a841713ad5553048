/*
 * Scans a gateway's HART channels through the serial pass-through and writes the results as CSV,
 * JSON or terminal text. scanOverPassThrough opens the link and sends command 0 to each polling
 * address of each chosen channel. For every device that answers, readTags asks for commands 13 and
 * 20 by its long address, and each channel gets the leave request when its addresses are done.
 * askDevice wraps one HART request in a pass-through frame and skips replies that belong to
 * earlier requests. The formatters read only the finished result, and rowOf keeps the CSV columns
 * in CsvHeader's order.
 */
#include "tools/DeviceScan.h"

#include "base/CsvCell.h"
#include "base/Utf8Text.h"
#include "hart/CodeTexts.h"
#include "link/FrameTable.h"
#include "link/GatewayLink.h"
#include "tools/PassThroughExchange.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace korvan {
namespace {

// The longest pass-through reply: the code, its length byte and 255 bytes.
constexpr std::size_t PassThroughReplyMaximum = 257;

// 24 characters hold any long long in decimal, sign included, so to_chars always fits.
std::string decimal(long long value) {
    std::array<char, 24> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

// Fixed width with leading zeros; only the lowest `digits` nibbles are kept, so hex(0x5A0001, 6)
// gives "5A0001" and hex(0x1234, 2) gives "34".
std::string hex(std::uint32_t value, int digits) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = Digits[value & 0xF];
    return text;
}

// One HART request through the pass-through and the reply frame it brought back. A failed
// write ends the scan (the port is closed); silence is no reply.
struct Answer {
    // Empty both when the device stayed silent and when only replies for other requests came.
    std::optional<HartFrame> frame;
    // Set only when the write failed; the scan then stops going through addresses.
    bool lineFailed = false;
};

Answer askDevice(GatewayLink& link, int channel, const HartAddress& address, std::uint8_t command) {
    const Bytes hart = hartRequest(address, command);
    // The length byte counts the channel byte plus the HART request, so a 5-byte request gives
    // length 6.
    Bytes request{frame_kind::PassThrough, static_cast<std::uint8_t>(hart.size() + 1),
                  static_cast<std::uint8_t>(channel)};
    request.insert(request.end(), hart.begin(), hart.end());
    request = closeFrame(std::move(request));
    if (link.serialWrite(request) != LinkFailure::None)
        return {std::nullopt, true};
    // A reply for another address or command is one that came late for an earlier request:
    // this request's own follows it.
    constexpr int lateRepliesPassed = 2;
    // Up to three replies are read: the first two may be late ones, skipped when their command or
    // address does not match.
    for (int read = 0; read <= lateRepliesPassed; ++read) {
        std::optional<HartFrame> frame = hartReplyIn(link.serialPollReply(PassThroughReplyMaximum));
        // Silence ends the wait at once and is no reply, not a line failure.
        if (!frame)
            return {std::nullopt, false};
        if (frame->command == command && frame->address == address)
            return {std::move(frame), false};
    }
    return {std::nullopt, false};
}

// Commands 13 and 20 to a device command 0 found, by its long address.
bool readTags(GatewayLink& link, int channel, ScannedAddress& found) {
    // The device is addressed by the long address from its command 0 identity.
    const HartAddress unique = found.identity.longAddress();
    const Answer tag = askDevice(link, channel, unique, 13);
    if (tag.lineFailed)
        return false;
    // Only a reply with response code 0 gives a tag; an error code counts like no answer.
    if (tag.frame && tag.frame->responseCode == 0)
        found.tag = tagFromCommand13(tag.frame->data);
    // A missing long tag adds no note, since a HART 5 device is expected not to answer command 20.
    if (!found.tag)
        found.note = "no answer to command 13";
    const Answer longTag = askDevice(link, channel, unique, 20);
    if (longTag.lineFailed)
        return false;
    // A HART 5 device does not know command 20: it has no long tag.
    if (longTag.frame && longTag.frame->responseCode == 0)
        found.longTag = longTagFromCommand20(longTag.frame->data);
    // False only when a write failed; missing tags still count as success.
    return true;
}

std::string statusText(const ScannedAddress& found) {
    if (!found.answered)
        return "no answer";
    // A device found above address 15 is marked, since the gateway does not poll it.
    std::string status = found.beyondGateway() ? "beyond the gateway's addresses 0-15" : "found";
    if (!found.note.empty())
        status += "; " + found.note;
    return status;
}

std::vector<std::string> rowOf(int channel, const ScannedAddress& found) {
    if (!found.answered)
        return {decimal(channel + 1), decimal(found.address), "", "", "", "", "", "", "", statusText(found)};
    // The channel is written 1-based; the scan keeps it 0-based.
    return {decimal(channel + 1),
            decimal(found.address),
            found.tag ? found.tag->tag : "",
            found.longTag.value_or(""),
            manufacturerLabel(found),
            decimal(found.identity.deviceType),
            revisionsText(found.identity),
            uniqueIdText(found.identity),
            found.tag ? found.tag->descriptor : "",
            statusText(found)};
}

// The order must match rowOf's columns.
const std::vector<std::string> CsvHeader{"channel",      "polling address", "tag",       "long tag",
                                         "manufacturer", "device type",     "revisions", "unique identifier",
                                         "descriptor",   "status"};

} // namespace

std::vector<const ScannedAddress*> ChannelScan::devices() const {
    std::vector<const ScannedAddress*> found;
    for (const ScannedAddress& address : addresses)
        if (address.answered)
            found.push_back(&address);
    return found;
}

std::string manufacturerLabel(const ScannedAddress& found) {
    // The "(null)" text is treated like no name, and the numeric code is shown instead.
    if (!found.manufacturerName.empty() && found.manufacturerName != "(null)")
        return found.manufacturerName;
    return decimal(found.identity.manufacturer);
}

std::string revisionsText(const HartIdentity& identity) {
    return decimal(identity.universalRevision) + "." + decimal(identity.deviceRevision) + "." +
           decimal(identity.softwareRevision) + "." + decimal(identity.hardwareRevision);
}

std::string uniqueIdText(const HartIdentity& identity) {
    return hex(identity.manufacturer, 2) + "-" + hex(identity.deviceType, 2) + "-" +
           hex(identity.deviceId, 6);
}

std::optional<HartFrame> hartReplyIn(std::span<const std::uint8_t> reply) {
    if (reply.size() < 3 || reply[0] != frame_kind::PassThrough)
        return std::nullopt;
    // The length byte is cut to the bytes actually received: a 10-byte reply whose length byte
    // says 20 gives 8 bytes to parse.
    const std::size_t length = std::min<std::size_t>(reply[1], reply.size() - 2);
    HartFrameParse parsed = parseHartFrame(reply.subspan(2, length));
    // A frame that is not from a slave, such as the request coming back, is not taken as a reply.
    if (!parsed.frame || !parsed.frame->fromSlave)
        return std::nullopt;
    return std::move(parsed.frame);
}

DeviceScanResult scanOverPassThrough(GatewayLink& link, const DeviceScanOptions& options, CodeTexts* names,
                                     const OperationContext& context) {
    DeviceScanResult result;
    // The highest address is held between 0 and HART's highest polling address.
    const int highest = std::clamp(options.highestAddress, 0, HartHighestPollingAddress);
    // Each address tried counts one step: three channels up to address 15 give 48 steps.
    const int total = static_cast<int>(options.channels.size()) * (highest + 1);
    int done = 0;
    // Nothing is scanned when the port cannot be opened; the result holds only the failure and no
    // channels.
    if (link.open() != ResultCode::Success) {
        result.failure = "the serial port cannot be opened";
        return result;
    }
    for (const int channel : options.channels) {
        ChannelScan& scan = result.channels.emplace_back();
        scan.channel = channel;
        bool lineFailed = false;
        for (int address = 0; address <= highest && !lineFailed; ++address) {
            // A stop ends this channel's addresses; the channel still gets the leave request below
            // before the scan ends.
            if (context.stopRequested()) {
                result.stopped = true;
                break;
            }
            ScannedAddress& found = scan.addresses.emplace_back();
            found.address = address;
            // The polling address alone is the HartAddress, so command 0 goes as a short frame.
            const Answer answer = askDevice(link, channel, address, 0);
            lineFailed = answer.lineFailed;
            if (answer.frame && answer.frame->responseCode == 0) {
                // A reply whose data gives no identity leaves the address counted as not
                // answering.
                if (const auto identity = identityFromCommand0(answer.frame->data)) {
                    found.answered = true;
                    found.identity = *identity;
                    if (names != nullptr)
                        found.manufacturerName = names->manufacturerText(identity->manufacturer);
                    // A line failure while reading tags ends the channel after this address.
                    lineFailed = !readTags(link, channel, found);
                }
            }
            // Progress counts every address tried, answered or not; a stop or line failure ends
            // the scan with fewer steps done than the total.
            context.reportProgress(++done, total);
        }
        // After a line failure no leave request is sent; the scan ends with the failure.
        if (lineFailed) {
            result.failure = "the serial line failed on Channel" + decimal(channel + 1);
            break;
        }
        // The channel goes back to its polling.
        if (link.serialWrite(leaveRequest(static_cast<std::uint8_t>(channel))) != LinkFailure::None) {
            result.failure = "the serial line failed on Channel" + decimal(channel + 1);
            break;
        }
        // The stop is handled only after the channel has been left, so no channel stays taken out
        // of its polling.
        if (result.stopped)
            break;
    }
    // The link is closed on every path that opened it.
    link.close();
    return result;
}

std::string scanCsv(const DeviceScanResult& result) {
    std::string text;
    const auto print = [&](const std::vector<std::string>& row) {
        // Each cell goes through csvCell, and rows end with CRLF.
        for (std::size_t c = 0; c < row.size(); ++c)
            text += (c == 0 ? "" : ",") + csvCell(row[c]);
        text += "\r\n";
    };
    print(CsvHeader);
    for (const ChannelScan& channel : result.channels)
        for (const ScannedAddress& found : channel.addresses)
            print(rowOf(channel.channel, found));
    return text;
}

std::string scanJson(const DeviceScanResult& result) {
    std::string text = "{\n  \"channels\": [";
    for (std::size_t c = 0; c < result.channels.size(); ++c) {
        const ChannelScan& channel = result.channels[c];
        // The comma comes before every element but the first, so no trailing commas are written.
        text += (c == 0 ? "\n    {" : ",\n    {");
        text += "\"channel\": " + decimal(channel.channel + 1) + ", \"addresses\": [";
        for (std::size_t a = 0; a < channel.addresses.size(); ++a) {
            const ScannedAddress& found = channel.addresses[a];
            text += (a == 0 ? "\n      {" : ",\n      {");
            text += "\"address\": " + decimal(found.address) +
                    ", \"answered\": " + (found.answered ? "true" : "false");
            if (found.answered) {
                const HartIdentity& id = found.identity;
                // Fields past "answered" are written only for a device; a silent address has just
                // its number and false.
                text += ", \"tag\": " + jsonString(found.tag ? found.tag->tag : "");
                text +=
                    ", \"long_tag\": " + (found.longTag ? jsonString(*found.longTag) : std::string("null"));
                text += ", \"descriptor\": " + jsonString(found.tag ? found.tag->descriptor : "");
                text +=
                    ", \"date\": " + (found.tag ? jsonString(found.tag->dateText()) : std::string("null"));
                text += ", \"manufacturer\": " + jsonString(manufacturerLabel(found));
                text += ", \"manufacturer_code\": " + decimal(id.manufacturer);
                text += ", \"device_type\": " + decimal(id.deviceType);
                text += ", \"universal_revision\": " + decimal(id.universalRevision);
                text += ", \"device_revision\": " + decimal(id.deviceRevision);
                text += ", \"software_revision\": " + decimal(id.softwareRevision);
                text += ", \"hardware_revision\": " + decimal(id.hardwareRevision);
                text += ", \"request_preambles\": " + decimal(id.requestPreambles);
                text += ", \"device_id\": " + decimal(id.deviceId);
                text += ", \"unique_identifier\": " + jsonString(uniqueIdText(id));
                text += ", \"beyond_gateway\": " + std::string(found.beyondGateway() ? "true" : "false");
                if (!found.note.empty())
                    text += ", \"note\": " + jsonString(found.note);
            }
            text += "}";
        }
        // An empty address list closes at once as "[]}" rather than on a new line.
        text += channel.addresses.empty() ? "]}" : "\n    ]}";
    }
    text += result.channels.empty() ? "]" : "\n  ]";
    text += ",\n  \"stopped\": " + std::string(result.stopped ? "true" : "false");
    // An empty failure is written as null.
    text +=
        ",\n  \"failure\": " + (result.failure.empty() ? std::string("null") : jsonString(result.failure));
    return text + "\n}\n";
}

std::string scanTable(const DeviceScanResult& result) {
    std::string text;
    for (const ChannelScan& channel : result.channels) {
        text += "Channel" + decimal(channel.channel + 1) + ": " +
                decimal(static_cast<long long>(channel.devices().size())) + " device(s)\n";
        for (const ScannedAddress& found : channel.addresses) {
            // snprintf cuts a line that would pass the buffer's 255 characters.
            char line[256];
            if (!found.answered) {
                std::snprintf(line, sizeof line, "  %2d  no answer\n", found.address);
            } else {
                std::snprintf(line, sizeof line, "  %2d  %-8s  %-32s  %-24s  type %3d  rev %-11s  %s%s%s\n",
                              found.address, found.tag ? found.tag->tag.c_str() : "",
                              found.longTag.value_or("").c_str(), manufacturerLabel(found).c_str(),
                              found.identity.deviceType, revisionsText(found.identity).c_str(),
                              uniqueIdText(found.identity).c_str(),
                              found.beyondGateway() ? "  (beyond the gateway's addresses 0-15)" : "",
                              found.note.empty() ? "" : ("  (" + found.note + ")").c_str());
            }
            text += line;
        }
    }
    return text;
}

} // namespace korvan
