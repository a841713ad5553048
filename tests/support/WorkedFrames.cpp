/*
 * Builds, once, the table of frames with their expected descriptions and problems that tests of
 * the frame describer run through. Small helpers glue byte runs together, and a few frames kept in
 * named constants serve in several entries: as a sent frame, as its tunnelled form, as the request
 * an answer is checked against, or as the base of a damaged copy. The table is a function-local
 * static built on first call, and every caller gets a reference to that same vector.
 */
#include "support/WorkedFrames.h"

#include "link/TunnelFrame.h"

#include <algorithm>

namespace korvan::test {
namespace {

// Takes the head by value so that it can append the tail to it and return it without a second
// buffer; an empty tail returns the head unchanged.
Bytes joined(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Gives `count` bytes all equal to `value`, an empty run when `count` is zero; used for payloads
// whose contents do not matter, only their length.
Bytes repeated(std::size_t count, std::uint8_t value) {
    return Bytes(count, value);
}

// A tunnel answer as the gateway sends it: eleven header bytes, the private answer, padding.
Bytes tunnelled(const Bytes& privateAnswer, std::size_t length) {
    // The first two arguments are fixed here, so every answer built this way carries them,
    // whatever values the tunnelled request it is paired with used.
    return tunnelAnswer(1, 0x11, privateAnswer, length);
}

// Shared by five entries: the serial and tunnelled channel frames, the two acknowledgements that
// name it as their request, and the record with a bad checksum copied from it. Editing these bytes
// changes what all five expect.
const Bytes channelC =
    closeFrame({0x43, 0x0C, 0x01, 0x00, 0x01, 0x00, 0x64, 0x01, 0x2C, 0x03, 0x01, 0x03, 0x00, 0x05});
// Used only by the basic command entry; the serial-download command record further down has its
// own literal with the same tail, so changing this constant does not change that entry.
const Bytes basicD = closeFrame(
    {0x44, 0x0E, 0x00, 0x00, 0x05, 0x03, 0x00, 0x00, 0x00, 0x08, 0x0B, 0xB8, 0x04, 0x00, 0x00, 0x00});
// Appears only inside a tunnel frame, built with 2 and 0x10 rather than the 1 and 0x11 of the
// other tunnelled requests.
const Bytes advancedD = closeFrame(
    {0x44, 0x0E, 0x00, 0x01, 0x02, 0x30, 0x01, 0x00, 0x00, 0x00, 0x0B, 0xBC, 0x02, 0x01, 0x00, 0x04});
// The eleven-byte head and the eight-byte tail are joined before closeFrame sees them, so it gets
// one nineteen-byte payload. The same piece is the sent frame of the first-piece entry and the
// tunnelled request of the acknowledgement entry.
const Bytes firstPiece = closeFrame(joined({0x49, 0x11, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x16, 0x02},
                                           {0x80, 0x02, 0x00, 0x00, 0x82, 0x02, 0x02, 0x00}));
// Both the sent memory-read entry and the request that the memory-data answer is described
// against, so the two entries must change together.
const Bytes memoryRead = closeFrame({0x08, 0x04, 0x00, 0x0B, 0xB8, 0x40});
// Built by a lambda called at once: a 68-byte buffer of zeros in which only the listed positions
// are set, so every byte not named here stays zero.
const Bytes searchAnswer = [] {
    Bytes bytes(68, 0);
    bytes[3] = 0x03;
    bytes[10] = 0xF0;
    bytes[11] = 0x3C;
    bytes[25] = 1;
    bytes[27] = 5;
    // The six bytes at offsets 28 to 33 are the ones the expected text prints, in order, as the
    // MAC.
    const Bytes mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::copy(mac.begin(), mac.end(), bytes.begin() + 28);
    // The four bytes at offsets 36 to 39 are the address the expected text prints; 36 plus 4 stays
    // inside the 68 bytes.
    const Bytes address{10, 20, 30, 40};
    std::copy(address.begin(), address.end(), bytes.begin() + 36);
    bytes[67] = 1;
    return bytes;
}();
// Eight head bytes followed by eight letters. The refused answer in the table differs from it in
// the eighth byte, 9 instead of 8, and its expected problem quotes these eight head bytes as the
// acknowledgement it wanted.
const Bytes identity = joined({0, 0, 0, 0x0A, 0, 0, 0, 8}, {'O', 'r', 'l', 'a', 'T', 'e', 'c', 'h'});
// A twelve-byte head, then twenty bytes that the expected text reads as five four-byte groups in
// the same order: IP, mask, gateway and two DNS addresses.
const Bytes ethernetBlock = joined({0, 0, 0, 6, 0, 0, 0, 0x18, 0, 0, 0, 0},
                                   {10, 0, 0, 10, 255, 255, 255, 0, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});

} // namespace

// The function-local static is initialised once, and the language makes that first initialisation
// thread-safe, so concurrent first calls from tests still build a single table.
const std::vector<DescribedFrame>& workedFrames() {
    // Each entry initialises DescribedFrame by position: name, port, sent, bytes, request, text,
    // problems. Checked entry by entry, every sent entry has an empty request and every unsent one
    // has a non-empty request. An empty problems list means the frame must be described with no
    // mismatch. The remote-reset entry and the wrong-length entry differ only in their sixth byte,
    // 0x0C against 0x0D, and the expected problem quotes those two values as 12 and 13.
    static const std::vector<DescribedFrame> frames{
        {"ChannelFrame",
         FramePort::Serial,
         true,
         channelC,
         {},
         "channel frame 'C', channel 2, mode Multi-drop, 3 commands, Primary Master, polling Enable, delay "
         "100 "
         "ms, "
         "response time-out 300 ms, 3 repetitions, on time-out Hold, 5 successive time-outs",
         {}},
        {"ChannelFrameTunnelled",
         FramePort::Configuration,
         true,
         tunnelFrame(1, 0x11, channelC),
         {},
         "channel frame 'C', channel 2, mode Multi-drop, 3 commands, Primary Master, polling Enable, delay "
         "100 "
         "ms, "
         "response time-out 300 ms, 3 repetitions, on time-out Hold, 5 successive time-outs",
         {}},
        // A write of eight bytes is acknowledged in three: the answer closes without its letter.
        {"CommandWriteOfEightBytesAcknowledged",
         FramePort::Serial,
         false,
         {0x47, 0x01, 0x02},
         closeFrame({0x47, 0x05, 0x02, 0x01, 0xAA, 0xBB, 0x00}),
         "command write acknowledged, channel 3",
         {}},
        {"ChannelAcknowledgement",
         FramePort::Serial,
         false,
         {0x43, 0x01, 0x01, 0x45},
         channelC,
         "channel frame acknowledged, channel 2",
         {}},
        {"AcknowledgementWithBadChecksum",
         FramePort::Serial,
         false,
         {0x43, 0x01, 0x01, 0x46},
         channelC,
         "channel frame acknowledged, channel 2",
         {"checksum 46, expected 45", "expected acknowledgement 43 01 01 45"}},
        {"AcknowledgementOfAnotherChannel",
         FramePort::Configuration,
         false,
         tunnelled({0x43, 0x01, 0x00, 0x44}, 15),
         tunnelFrame(1, 0x11, channelC),
         "channel frame acknowledged, channel 1",
         {"expected acknowledgement 43 01 01 45"}},
        {"BasicCommandFrame",
         FramePort::Serial,
         true,
         basicD,
         {},
         "command frame 'D', channel 1, sequence 0, node 5, command 3, Polling, receive 8 bytes at 0, send 4 "
         "bytes at 3000",
         {}},
        {"AdvancedCommandFrame",
         FramePort::Configuration,
         true,
         tunnelFrame(2, 0x10, advancedD),
         {},
         "command frame 'D', channel 1, sequence 1, node 2, command 48, Change of State, Advanced, send 2 "
         "bytes "
         "at 3004, "
         "table offset 4",
         {}},
        {"FirstTablePiece",
         FramePort::Serial,
         true,
         firstPiece,
         {},
         "table piece for channel 1 at offset 0, 13 bytes",
         {}},
        {"TablePieceAcknowledged",
         FramePort::Configuration,
         false,
         tunnelled({0x49, 0x00, 0x49}, 14),
         tunnelFrame(2, 0x11, firstPiece),
         "table piece acknowledged",
         {}},
        {"NodeStatusRequest",
         FramePort::Configuration,
         true,
         tunnelFrame(1, 0x06, closeFrame({0x06, 0x01, 0x00})),
         {},
         "diagnosis: node status request, channel 1",
         {}},
        {"ChannelStatus",
         FramePort::Serial,
         false,
         {0x05, 0x06, 0x00, 0x01, 0x0C, 0x0B, 0x01, 0x24, 0x00},
         closeFrame({0x05, 0x01, 0x00}),
         "diagnosis: channel status, channel 1, state SENDING, 12 requests, 11 responses, 1 errors",
         {}},
        {"MemoryRead", FramePort::Serial, true, memoryRead, {}, "memory read at 3000, 64 bytes", {}},
        {"MemoryData",
         FramePort::Serial,
         false,
         closeFrame(joined({0x08, 0x43, 0x00, 0x0B, 0x80}, repeated(64, 0x11))),
         memoryRead,
         "memory data at 2944, 64 bytes",
         {}},
        {"MemoryWrite",
         FramePort::Serial,
         true,
         closeFrame(joined({0x48, 0x43, 0x00, 0x0B, 0xB8}, repeated(64, 0))),
         {},
         "memory write at 3000, 64 bytes",
         {}},
        {"PassThroughAnswer",
         FramePort::Serial,
         false,
         {0x4B, 0x03, 0x11, 0x22, 0x33},
         closeFrame({0x4B, 0x01, 0x00}),
         "pass-through answer, 3 bytes",
         {}},
        {"SerialBlock",
         FramePort::Serial,
         true,
         {0x42, 0x09, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51},
         {},
         "network-side serial block, mode 1, baud rate choice 5, data bits choice 0, parity choice 0, stop "
         "bits "
         "choice 0, "
         "slave address 0, interface choice 0",
         {}},
        {"RemoteReset",
         FramePort::Configuration,
         true,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x03, 0xFE, 0x6F, 0x00, 0x11, 0x0D, 0x0D, 0xEB, 0x01,
          0x01, 0xED},
         {},
         "remote reset",
         {}},
        {"TunnelWithWrongLength",
         FramePort::Configuration,
         true,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x01, 0x03, 0xFE, 0x6F, 0x00, 0x11, 0x0D, 0x0D, 0xEB, 0x01,
          0x01, 0xED},
         {},
         "remote reset",
         {"tunnel length 13, expected 12"}},
        {"IdentityRequest", FramePort::Management, true, identity, {}, "identity request 'OrlaTech'", {}},
        {"IdentityAnswerRefused",
         FramePort::Management,
         false,
         joined({0, 0, 0, 0x0A, 0, 0, 0, 9}, repeated(8, 0)),
         identity,
         "identity answer",
         {"expected acknowledgement 00 00 00 0A 00 00 00 08"}},
        {"NetworkParametersWrite",
         FramePort::Management,
         true,
         ethernetBlock,
         {},
         "network parameters write, Manually Assign, IP 10.0.0.10, mask 255.255.255.0, gateway 10.0.0.1, DNS "
         "0.0.0.0, "
         "DNS 0.0.0.0",
         {}},
        {"SearchRequest", FramePort::Search, true, {0, 0, 0, 3, 0, 0, 0, 0}, {}, "search request", {}},
        {"SearchAnswer",
         FramePort::Search,
         false,
         searchAnswer,
         {0, 0, 0, 3, 0, 0, 0, 0},
         "search answer: Vela-1H-TCP, 10.20.30.40, firmware 1.5, MAC 00-1a-2b-3c-4d-5e, Allows remote "
         "configuration",
         {}},
        {"ChannelRecordWithBadChecksum",
         FramePort::Serial,
         false,
         [] {
             // A copy, so the shared channel frame stays intact for the other entries.
             Bytes record = channelC;
             // Only the leading byte is changed and the closing bytes are kept, so the frame no
             // longer matches them. The two values in the expected problem, EE and AE, differ by
             // 0x40, which is 0x43 minus 0x03.
             record[0] = 0x03;
             return record;
         }(),
         closeFrame({0x03, 0x01, 0x01}),
         "channel record, channel 2, mode Multi-drop, 3 commands, Primary Master, polling Enable, delay 100 "
         "ms, "
         "response time-out 300 ms, 3 repetitions, on time-out Hold, 5 successive time-outs",
         {"checksum EE, expected AE"}},
        {"CommandRecordOfASerialDownload",
         FramePort::Serial,
         false,
         closeFrame({0x04, 0x0B, 0x00, 0x00, 0x05, 0x03, 0x00, 0x00, 0x00, 0x08, 0x0B, 0xB8, 0x04, 0x00, 0x00,
                     0x00}),
         closeFrame({0x04, 0x02, 0x00, 0x00}),
         "command record, channel 1, sequence 0, node 5, command 3, Polling, receive 8 bytes at 0, send 4 "
         "bytes "
         "at 3000",
         {}},
        {"ShortFrame",
         FramePort::Serial,
         true,
         {0x43, 0x0C, 0x00},
         {},
         "private frame, 3 bytes",
         {"frame is 3 bytes, expected 15"}},
        // A Modbus master's frames, as the Modbus View and the loop check send them.
        {"ModbusTcpRead",
         FramePort::ModbusTcp,
         true,
         {0x00, 0x07, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x64, 0x00, 0x0A},
         {},
         "Modbus read holding registers 100-109, unit 1",
         {}},
        {"ModbusTcpInputAnswerShortOfWhatWasAsked",
         FramePort::ModbusTcp,
         false,
         {0x00, 0x07, 0x00, 0x00, 0x00, 0x07, 0x01, 0x04, 0x04, 0x00, 0x01, 0x00, 0x02},
         {0x00, 0x07, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0x00, 0x64, 0x00, 0x03},
         "Modbus answer, 2 registers, unit 1",
         {"3 registers asked"}},
        {"ModbusTcpAnswerOfAnotherTransaction",
         FramePort::ModbusTcp,
         false,
         {0x00, 0x08, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x12, 0x34},
         {0x00, 0x07, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x05, 0x00, 0x01},
         "Modbus answer, 1 register, unit 1",
         {"answer to transaction 7 expected"}},
        {"ModbusTcpWrite",
         FramePort::ModbusTcp,
         true,
         {0x00, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x10, 0x00, 0x0A, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02},
         {},
         "Modbus write registers 10-11, unit 2",
         {}},
        {"ModbusTcpWriteAcknowledged",
         FramePort::ModbusTcp,
         false,
         {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x02, 0x10, 0x00, 0x0A, 0x00, 0x02},
         {0x00, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x10, 0x00, 0x0A, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02},
         "Modbus write acknowledged, registers 10-11, unit 2",
         {}},
        {"ModbusTcpWithABadLength",
         FramePort::ModbusTcp,
         true,
         {0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x01, 0x03, 0x00, 0x00, 0x00, 0x01},
         {},
         "Modbus read holding register 0, unit 1",
         {"length 9, expected 6"}},
        {"ModbusRtuRead",
         FramePort::ModbusRtu,
         true,
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD},
         {},
         "Modbus read holding registers 0-9, slave 1",
         {}},
        {"ModbusRtuAnswerWithABadCrc",
         FramePort::ModbusRtu,
         false,
         {0x01, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02, 0x2A, 0x33},
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B},
         "Modbus answer, 2 registers, slave 1",
         {"CRC 332A, expected 322A"}},
        {"ModbusRtuException",
         FramePort::ModbusRtu,
         false,
         {0x01, 0x83, 0x02, 0xC0, 0xF1},
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD},
         "Modbus exception to function 03: illegal data address, slave 1",
         {}},
    };
    // The reference stays valid for the rest of the program, and the table is const, so tests can
    // keep it or iterate it but cannot change it.
    return frames;
}

} // namespace korvan::test
