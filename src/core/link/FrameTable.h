#pragma once

#include "link/PrivateFrame.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvan {

// The kinds of private frame: the first byte of a request, which its answer repeats.
namespace frame_kind {
enum : std::uint8_t {
    Identification = 0x01,
    ChannelRecordRead = 0x03,
    CommandRecordRead = 0x04,
    ChannelStatus = 0x05,
    NodeStatus = 0x06,
    CommandData = 0x07,
    MemoryRead = 0x08,
    TableRead = 0x09,
    SerialBlock = 0x42,
    ChannelFrame = 0x43, // 'C'
    CommandFrame = 0x44, // 'D'
    ClearErrors = 0x45,
    CommandWrite = 0x47, // 'G'
    MemoryWrite = 0x48,
    TablePiece = 0x49,
    PassThroughLeave = 0x4A,
    PassThrough = 0x4B,
    Configuration = 0x4F,
    SerialBlockRead = 0x60,
    RemoteReset = 0xEB,
};
} // namespace frame_kind

// The request codes of the management port and of the gateway search (byte 3 of their header).
namespace management_code {
enum : std::uint8_t { Search = 0x03, NetworkRead = 0x05, NetworkWrite = 0x06, Identity = 0x0A };
} // namespace management_code

// The 'D' frame is 17 bytes on both links, whatever its length byte says (0B for the basic
// form over the serial line), and so is the command record an upload reads back.
inline constexpr std::size_t commandFrameLength = 17;

// How the frames of one kind going one way are laid out.
struct FrameLayout {
    const char* name = nullptr; // as a listing of the frames names it
    // The length from which the frame's fields can be read; 0 when it has none to read.
    std::size_t minimum = 0;
    // The whole frame's length when the kind has one; 0: the length byte's count plus the
    // kind, the length byte and the checksum.
    std::size_t fixedLength = 0;
    bool checksum = true;    // the frame closes with the sum of the bytes before it
    std::size_t trailer = 0; // bytes after the checksum (or in its place, without one)
};

// The acknowledgement a request gets when all is well.
enum class Acknowledgement {
    Data,            // none: the answer carries data
    Channel,         // kind, 01, channel, checksum
    Empty,           // kind, 00, checksum
    Echo,            // the request's first four bytes
    ChannelThenKind, // kind, 01, channel, then the kind again unless the request was 8 bytes long
};

struct FrameKind {
    std::uint8_t code = 0;
    FrameLayout request;
    FrameLayout answer;
    Acknowledgement acknowledgement = Acknowledgement::Data;
    // The length of the tunnel answer the client reads for a request of this kind; 0: the
    // answer is sent as long as it is.
    std::size_t tunnelAnswerLength = 0;
};

// Every kind of private frame the program sends or the gateway answers.
[[nodiscard]] std::span<const FrameKind> frameKinds();
// The kind with this code; nothing for a code the table does not hold.
[[nodiscard]] const FrameKind* findFrameKind(std::uint8_t code);

// True when the request is long enough for its kind's fields (a kind the table does not
// hold has none to read).
[[nodiscard]] bool hasRequestFields(std::span<const std::uint8_t> request);

// The length of the request that starts the bytes; nothing until its length byte is there.
[[nodiscard]] std::optional<std::size_t> requestFrameLength(std::span<const std::uint8_t> bytes);
// The length of the answer that starts the bytes (at least two of them).
[[nodiscard]] std::size_t answerFrameLength(std::span<const std::uint8_t> bytes);
// Where the answer's checksum stands; nothing for an answer that carries none.
[[nodiscard]] std::optional<std::size_t> answerChecksumAt(std::span<const std::uint8_t> answer);

// The acknowledgement the request gets when all is well; empty when its answer carries data.
[[nodiscard]] Bytes expectedAcknowledgement(std::span<const std::uint8_t> request);

// The length of the tunnel answer the client reads for this request: the table read's grows
// with the bytes it asks for, and a read of one byte (the command count) gets a long answer.
[[nodiscard]] std::size_t tunnelAnswerLength(std::span<const std::uint8_t> request);

} // namespace korvan
