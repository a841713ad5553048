/*
 * Builds and reads HART frames and decodes the data of commands 0, 13 and 20. buildFrame writes
 * the preambles, delimiter, address, command, count, body and XOR check byte. hartRequest and
 * hartReply differ only in the delimiter and in the reply's two leading status bytes.
 * parseHartFrame walks the same layout back and stops with a HartFrameFault at the first step that
 * does not fit. The long-tag functions convert between 32 Latin-1 bytes and UTF-8, writing each
 * byte above 0x7F as a two-byte sequence.
 */
#include "hart/HartFrame.h"

#include "base/PackedAscii.h"

#include <algorithm>
#include <cstdio>

namespace korvan {
namespace {

constexpr std::uint8_t Preamble = 0xFF;
constexpr std::uint8_t LongAddressBit = 0x80;
constexpr std::uint8_t BurstBit = 0x40;

void appendAddress(std::vector<std::uint8_t>& frame, const HartAddress& address, std::uint8_t masterBits) {
    if (const int* polling = std::get_if<int>(&address)) {
        // Only the low six bits of the polling address are kept, so 64 goes out as 0; the master
        // bits fill the top bits of the byte.
        frame.push_back(static_cast<std::uint8_t>(masterBits | (*polling & 0x3F)));
        return;
    }
    const auto& unique = std::get<HartLongAddress>(address);
    // The manufacturer's low six bits share the first byte with the master bits. The device
    // identifier follows as three bytes, most significant first, and any bits above 24 are
    // dropped.
    frame.push_back(static_cast<std::uint8_t>(masterBits | (unique.manufacturer & 0x3F)));
    frame.push_back(unique.deviceType);
    frame.push_back(static_cast<std::uint8_t>(unique.deviceId >> 16));
    frame.push_back(static_cast<std::uint8_t>(unique.deviceId >> 8));
    frame.push_back(static_cast<std::uint8_t>(unique.deviceId));
}

std::vector<std::uint8_t> buildFrame(std::uint8_t shortDelimiter, const HartAddress& address,
                                     std::uint8_t masterBits, std::uint8_t command,
                                     std::span<const std::uint8_t> body, int preambles) {
    // The preamble count is clamped to 2-20, so 0 gives 2 and 30 gives 20.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(std::clamp(preambles, 2, 20)), Preamble);
    const std::size_t start = frame.size();
    const bool isLong = std::holds_alternative<HartLongAddress>(address);
    // The long-address bit turns 02 into 82 and 06 into 86.
    frame.push_back(static_cast<std::uint8_t>(shortDelimiter | (isLong ? LongAddressBit : 0)));
    appendAddress(frame, address, masterBits);
    frame.push_back(command);
    // A body longer than 255 bytes is cut to 255, and the count says 255.
    frame.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(body.size(), 255)));
    frame.insert(frame.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(body.size(), 255)));
    // The check byte covers the bytes from the delimiter on, never the preambles.
    frame.push_back(hartCheckByte(std::span(frame).subspan(start)));
    return frame;
}

std::string trimmed(std::string text) {
    // Trailing blanks and trailing NULs are both removed; inner ones stay.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

} // namespace

std::uint8_t hartCheckByte(std::span<const std::uint8_t> bytes) {
    std::uint8_t check = 0;
    for (const std::uint8_t byte : bytes)
        check ^= byte;
    return check;
}

std::vector<std::uint8_t> hartRequest(const HartAddress& address, std::uint8_t command,
                                      std::span<const std::uint8_t> data, int preambles) {
    return buildFrame(HartShortRequest, address, HartPrimaryMaster, command, data, preambles);
}

std::vector<std::uint8_t> hartReply(const HartAddress& address, std::uint8_t command, std::uint8_t responseCode,
                                    std::uint8_t deviceStatus, std::span<const std::uint8_t> data,
                                    int preambles) {
    std::vector<std::uint8_t> body{responseCode, deviceStatus};
    body.insert(body.end(), data.begin(), data.end());
    // The count written by buildFrame covers the two status bytes as well as the data.
    return buildFrame(HartShortReply, address, HartPrimaryMaster, command, body, preambles);
}

HartFrameParse parseHartFrame(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    // Any number of FF bytes is skipped. Fewer than two is NoPreambles even when a valid delimiter
    // follows.
    while (at < bytes.size() && bytes[at] == Preamble)
        ++at;
    if (at < 2)
        return {std::nullopt, HartFrameFault::NoPreambles};
    if (at >= bytes.size())
        return {std::nullopt, HartFrameFault::Short};
    const std::size_t start = at;
    const std::uint8_t delimiter = bytes[at++];
    // Masking off the long-address bit lets 82 and 86 through as request and reply.
    const std::uint8_t kind = delimiter & 0x7F;
    if (kind != HartShortRequest && kind != HartShortReply)
        return {std::nullopt, HartFrameFault::BadDelimiter};
    HartFrame frame;
    frame.fromSlave = kind == HartShortReply;
    const bool isLong = (delimiter & LongAddressBit) != 0;
    const std::size_t addressLength = isLong ? 5 : 1;
    // The address, command and count bytes must all be present before any of them is read.
    if (bytes.size() < at + addressLength + 2)
        return {std::nullopt, HartFrameFault::Short};
    const std::uint8_t first = bytes[at];
    frame.primaryMaster = (first & HartPrimaryMaster) != 0;
    frame.burst = (first & BurstBit) != 0;
    // Reverses appendAddress: six bits of the manufacturer, then the device type, then a 24-bit
    // identifier, most significant byte first.
    if (isLong)
        frame.address = HartLongAddress{static_cast<std::uint8_t>(first & 0x3F), bytes[at + 1],
                                        static_cast<std::uint32_t>(bytes[at + 2] << 16 | bytes[at + 3] << 8 |
                                                                   bytes[at + 4])};
    else
        frame.address = static_cast<int>(first & 0x3F);
    at += addressLength;
    frame.command = bytes[at++];
    const std::size_t count = bytes[at++];
    // The data and the check byte must fit; any bytes after the check byte are ignored.
    if (bytes.size() < at + count + 1)
        return {std::nullopt, HartFrameFault::Short};
    // The XOR runs from the delimiter through the last data byte, which is at + count - start
    // bytes.
    if (hartCheckByte(bytes.subspan(start, at + count - start)) != bytes[at + count])
        return {std::nullopt, HartFrameFault::BadCheckByte};
    auto body = bytes.subspan(at, count);
    if (frame.fromSlave) {
        // A reply whose count is 0 or 1 has no room for the response code and device status.
        if (body.size() < 2)
            return {std::nullopt, HartFrameFault::NoStatusBytes};
        frame.responseCode = body[0];
        frame.deviceStatus = body[1];
        body = body.subspan(2);
    }
    frame.data.assign(body.begin(), body.end());
    return {std::move(frame), HartFrameFault::None};
}

std::optional<HartIdentity> identityFromCommand0(std::span<const std::uint8_t> data) {
    // Fewer than 12 bytes, or a first byte other than 254, gives nothing.
    if (data.size() < 12 || data[0] != 254)
        return std::nullopt;
    HartIdentity identity;
    identity.manufacturer = data[1];
    identity.deviceType = data[2];
    identity.requestPreambles = data[3];
    identity.universalRevision = data[4];
    identity.deviceRevision = data[5];
    identity.softwareRevision = data[6];
    // Shifting right by 3 keeps the byte's high five bits.
    identity.hardwareRevision = static_cast<std::uint8_t>(data[7] >> 3);
    identity.flags = data[8];
    // The device identifier is bytes 9-11, most significant first.
    identity.deviceId = static_cast<std::uint32_t>(data[9] << 16 | data[10] << 8 | data[11]);
    return identity;
}

std::string HartTagInfo::dateText() const {
    char text[16];
    std::snprintf(text, sizeof text, "%2.2d-%2.2d-%4.4d", day, month, year);
    return text;
}

std::optional<HartTagInfo> tagFromCommand13(std::span<const std::uint8_t> data) {
    if (data.size() < 21)
        return std::nullopt;
    HartTagInfo info;
    // Six packed bytes hold the 8-character tag, and the next twelve hold the 16-character
    // descriptor.
    info.tag = trimmed(unpackAscii(data.subspan(0, 6)));
    info.descriptor = trimmed(unpackAscii(data.subspan(6, 12)));
    info.day = data[18];
    info.month = data[19];
    // The year byte counts from 1900, so 124 is read as 2024.
    info.year = 1900 + data[20];
    return info;
}

std::optional<std::string> longTagFromCommand20(std::span<const std::uint8_t> data) {
    if (data.size() < 32)
        return std::nullopt;
    std::string text;
    for (const std::uint8_t byte : data.subspan(0, 32)) {
        // The first NUL ends the tag, and anything after it is ignored.
        if (byte == 0)
            break;
        // C0 control bytes and 0x7F-0x9F become '?'.
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            text.push_back('?'); // a control character has no place in a tag
        } else if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            // A byte from 0xA0 to 0xFF is the Latin-1 code point of the same value, written as two
            // UTF-8 bytes; 0xE9 becomes C3 A9.
            text.push_back(static_cast<char>(0xC0 | byte >> 6));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return trimmed(std::move(text));
}

std::array<std::uint8_t, 32> longTagBytes(const std::string& utf8) {
    // Zero-filled, so a shorter tag ends in NULs.
    std::array<std::uint8_t, 32> bytes{};
    std::size_t out = 0;
    // Stops after 32 output bytes, and any further text is dropped.
    for (std::size_t i = 0; i < utf8.size() && out < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        if (lead < 0x80) {
            bytes[out++] = lead;
            ++i;
            continue;
        }
        // The length of the sequence from its lead byte; a stray byte counts as one.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Only a two-byte sequence with a lead byte of C3 or lower decodes to a single byte (C3 A9
        // gives E9). Every other non-ASCII character becomes '?'.
        if (length == 2 && i + 1 < utf8.size() && lead <= 0xC3)
            bytes[out++] = static_cast<std::uint8_t>((lead & 0x03) << 6 | (static_cast<std::uint8_t>(utf8[i + 1]) & 0x3F));
        else
            bytes[out++] = '?';
        // The whole sequence is skipped, so a 3- or 4-byte character yields a single '?'.
        i += length;
    }
    return bytes;
}

} // namespace korvan
