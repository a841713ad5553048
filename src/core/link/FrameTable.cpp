/*
 * Holds the table of private frame kinds and answers every length and acknowledgement question by
 * looking up a frame's first byte in it. Each entry pairs the request and answer layouts with an
 * acknowledgement rule and a tunnel answer length. A kind's fixed length wins when it has one.
 * Otherwise the length byte at index 1 plus the framing bytes gives the length. A code the table
 * lacks is read as its length byte plus three.
 */
#include "link/FrameTable.h"

#include <algorithm>
#include <array>

namespace korvan {
namespace {

using namespace frame_kind;
using enum Acknowledgement;

// A layout whose length comes from its length byte and which closes with its checksum.
constexpr FrameLayout named(const char* name, std::size_t minimum = 0) {
    // Leaves fixedLength 0, the checksum on and no trailer, so the length byte decides the frame's
    // size.
    return FrameLayout{name, minimum};
}

// clang-format off
constexpr std::array<FrameKind, 20> kinds{{
    // The download.
    {ChannelFrame, named("channel frame 'C'", 15), named("channel frame acknowledged", 3), Channel, 15},
    {CommandFrame, {"command frame 'D'", 16, commandFrameLength}, named("command frame acknowledged", 3),
     Channel, 15},
    {TablePiece, named("table piece", 7), named("table piece acknowledged"), Empty, 14},
    {SerialBlock, named("network-side serial block", 12), named("network-side serial block acknowledged"),
     Empty, 0},
    {Configuration, named("configuration", 3), named("configuration answer", 1), Data, 0},
    {Identification, named("identification request"), named("identification answer", 3), Data, 0},
    // The gateway restarts without answering: an answer of this kind has no name.
    {RemoteReset, named("remote reset"), FrameLayout{}, Data, 0},
    // The upload.
    {ChannelRecordRead, named("channel record request", 3), named("channel record", 15), Data, 26},
    {CommandRecordRead, named("command record request", 3), {"command record", 17, commandFrameLength}, Data,
     280},
    {TableRead, named("table read", 7), named("table bytes", 3), Data, 15},
    {SerialBlockRead, named("network-side serial block request"), named("network-side serial block", 12), Data,
     0},
    // The debug tools. The channel status reply carries a byte after its checksum.
    {ChannelStatus, named("diagnosis: channel status request", 3),
     {"diagnosis: channel status", 8, 9, true, 1}, Data, 20},
    {NodeStatus, named("diagnosis: node status request", 3), named("diagnosis: node status", 3), Data, 161},
    {ClearErrors, named("diagnosis: clear errors", 3), named("diagnosis: errors cleared", 3), Echo, 15},
    {MemoryRead, named("memory read", 7), named("memory data", 5), Data, 111},
    {MemoryWrite, named("memory write", 6), named("memory write acknowledged"), Empty, 14},
    {CommandData, named("command data request", 3), named("command data", 4), Data, 0},
    // The command write answer closes with its letter, not a checksum.
    {CommandWrite, named("command write 'G'", 3), {"command write acknowledged", 3, 0, false, 1},
     ChannelThenKind, 0},
    // The pass-through answer carries no checksum.
    {PassThrough, named("pass-through", 3), {"pass-through answer", 2, 0, false, 0}, Data, 0},
    // Leaving pass-through mode: a listing gives it by its code.
    {PassThroughLeave, FrameLayout{}, FrameLayout{}, Data, 0},
}};
// clang-format on

// A table read of one byte reads the command count, which the gateway answers at length.
constexpr std::size_t countAnswerLength = 160;

} // namespace

std::span<const FrameKind> frameKinds() {
    return kinds;
}

// A linear scan of the 20 entries. The pointer returned points into the static table and stays
// valid for the whole run.
const FrameKind* findFrameKind(std::uint8_t code) {
    const auto found =
        std::find_if(kinds.begin(), kinds.end(), [code](const FrameKind& kind) { return kind.code == code; });
    return found != kinds.end() ? &*found : nullptr;
}

bool hasRequestFields(std::span<const std::uint8_t> request) {
    if (request.empty())
        return false;
    const FrameKind* kind = findFrameKind(request[0]);
    // A minimum of 0 marks a kind with no fields, so such a request answers false at any length.
    return kind != nullptr && kind->request.minimum != 0 && request.size() >= kind->request.minimum;
}

std::optional<std::size_t> requestFrameLength(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return std::nullopt;
    // A fixed length wins over the length byte: a 'D' frame is 17 bytes whatever byte 1 says.
    if (const FrameKind* kind = findFrameKind(bytes[0]); kind != nullptr && kind->request.fixedLength != 0)
        return kind->request.fixedLength;
    if (bytes.size() < 2)
        return std::nullopt;
    // The kind, the length byte and the checksum frame the counted bytes, so 07 02 channel node
    // sum gives 2 + 3 = 5.
    return static_cast<std::size_t>(bytes[1]) + 3;
}

std::size_t answerFrameLength(std::span<const std::uint8_t> bytes) {
    // With fewer than two bytes there is no length byte yet, so the bytes on hand are taken as the
    // whole answer.
    if (bytes.size() < 2)
        return bytes.size();
    const FrameKind* kind = findFrameKind(bytes[0]);
    if (kind == nullptr)
        return static_cast<std::size_t>(bytes[1]) + 3;
    const FrameLayout& layout = kind->answer;
    if (layout.fixedLength != 0)
        return layout.fixedLength;
    // The kind and the length byte come first, then the checksum if any and the trailer. The
    // command write answer 47 01 channel 47 gives 1 + 2 + 0 + 1 = 4.
    return static_cast<std::size_t>(bytes[1]) + 2 + (layout.checksum ? 1 : 0) + layout.trailer;
}

std::optional<std::size_t> answerChecksumAt(std::span<const std::uint8_t> answer) {
    if (answer.empty())
        return std::nullopt;
    const FrameKind* kind = findFrameKind(answer[0]);
    if (kind == nullptr)
        return answerFrameLength(answer) - 1;
    const FrameLayout& layout = kind->answer;
    if (!layout.checksum)
        return std::nullopt;
    const std::size_t length = layout.fixedLength != 0 ? layout.fixedLength : answerFrameLength(answer);
    // The checksum sits just before the trailer: the 9-byte channel status answer, with a trailer
    // of 1, has it at index 7.
    return length - 1 - layout.trailer;
}

Bytes expectedAcknowledgement(std::span<const std::uint8_t> request) {
    // Every form below reads the channel at index 2, so a request shorter than 3 bytes gets no
    // acknowledgement.
    if (request.size() < 3)
        return {};
    const FrameKind* kind = findFrameKind(request[0]);
    if (kind == nullptr)
        return {};
    const std::uint8_t code = request[0];
    const std::uint8_t channel = request[2];
    switch (kind->acknowledgement) {
    case Channel:
        return closeFrame({code, 0x01, channel});
    case Empty:
        return closeFrame({code, 0x00});
    case Echo:
        // At most four bytes, so a 3-byte request echoes all three of its bytes.
        return Bytes(request.begin(),
                     request.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, request.size())));
    case ChannelThenKind:
        // Built without closeFrame because this answer closes with the kind's letter rather than a
        // checksum. An 8-byte request gets only the three bytes.
        if (request.size() == 8)
            return {code, 0x01, channel};
        return {code, 0x01, channel, code};
    case Data:
        break;
    }
    return {};
}

std::size_t tunnelAnswerLength(std::span<const std::uint8_t> request) {
    if (request.empty())
        return 0;
    const FrameKind* kind = findFrameKind(request[0]);
    if (kind == nullptr)
        return 0;
    // Byte 5 of a table read counts the bytes it asks for: a count of 4 gives 15 + 4 = 19, and a
    // count of 1 gets the 160-byte count answer. A request of 5 bytes or fewer keeps the base 15.
    if (request[0] == TableRead && request.size() > 5)
        return request[5] == 1 ? countAnswerLength : kind->tunnelAnswerLength + request[5];
    return kind->tunnelAnswerLength;
}

} // namespace korvan
