/*
 * Simulates a gateway answering the configuration tool's frames. answerPrivate dispatches private
 * frames by their first byte and hands unknown kinds to answerDebug, while answerManagement and
 * answerSearch answer the Ethernet management requests. Downloaded channel records, command
 * records and table bytes are kept per channel and reach the polling only after runPolling sees
 * them settle. The polling, command data and pass-through all find their devices through deviceAt,
 * either from a devices file or made on first use. A shared send memory serves memory reads and
 * writes and the request bytes of polled commands.
 */
#include "GatewayEngine.h"

#include "base/Checksum.h"
#include "hart/HartFrame.h"
#include "link/ConfigurationFrames.h"
#include "link/FrameTable.h"
#include "link/TunnelFrame.h"
#include "model/CHartbus.h"
#include "model/CProductTarn.h"
#include "network/NetworkBlocks.h"

#include <algorithm>
#include <bit>

namespace korvan::sim {
namespace {

// Byte 2 of the identification answer of the Ethernet gateways.
constexpr std::uint8_t ethernetGatewayType = 0x0A;

// Copies a frame under a new kind byte: the last byte is dropped and closeFrame closes the copy
// again for the new code. An empty frame comes back empty.
Bytes withCode(std::span<const std::uint8_t> frame, std::uint8_t code) {
    Bytes bytes(frame.begin(), frame.end());
    if (bytes.empty())
        return bytes;
    bytes[0] = code;
    bytes.pop_back();
    return closeFrame(std::move(bytes));
}

void appendFloat(Bytes& bytes, float value) {
    // Most significant byte first: 20.0f, bits 0x41A00000, appends 41 A0 00 00.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Eight bytes: the code at index 3 and the length at index 7.
Bytes managementHeader(std::uint8_t code, std::uint8_t length) {
    return {0, 0, 0, code, 0, 0, 0, length};
}

// The HART data of a simulated device for one command: values that change with every read.
Bytes deviceData(std::uint8_t command, int tick) {
    // Steps by 0.5 from 20.0 to 39.5 and wraps every 40 ticks; tick 45 gives 22.5, so command 2
    // answers 6.25 then 22.5.
    const float primary = 20.0f + static_cast<float>(tick % 40) * 0.5f;
    Bytes data;
    switch (command) {
    case 0:
    case 11:
        data = {254, 0x26, 0x07, 5, 5, 1, 1, 1, 0, 0x12, 0x34, 0x56};
        break;
    case 1:
        data.push_back(32); // degrees Celsius
        appendFloat(data, primary);
        break;
    case 2:
        appendFloat(data, 4.0f + primary / 10.0f);
        appendFloat(data, primary);
        break;
    case 3:
        appendFloat(data, 4.0f + primary / 10.0f);
        // Command 3 answers the first float, then four unit-and-value pairs, from primary to
        // primary plus 3.
        for (int variable = 0; variable < 4; ++variable) {
            data.push_back(32);
            appendFloat(data, primary + static_cast<float>(variable));
        }
        break;
    default:
        data.assign(24, 0);
        break;
    }
    return data;
}

} // namespace

GatewayEngine::GatewayEngine(GatewayModel model) : model_(model) {
    CProductTarn product;
    product.build(model);
    const auto serial = encodeSerialBlock(product.networkBus());
    serialBlock_.assign(serial.begin(), serial.end());
    const auto ethernet = encodeEthernetWriteRequest(product.networkBus());
    ethernetBlock_.assign(ethernet.begin(), ethernet.end());
    // Every channel's record starts as the frame built from the default product's first channel,
    // stamped with that channel's own index.
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        CHartbus* defaults = product.channel(0);
        channels_[i].record = channelFrame(*defaults, static_cast<std::uint8_t>(i));
    }
}

std::optional<Bytes> GatewayEngine::answerPrivate(std::span<const std::uint8_t> frame) {
    using namespace frame_kind;
    // The channel index sits at byte 2, so a shorter frame gets no answer and does not advance the
    // devices.
    if (frame.size() < 3)
        return std::nullopt;
    const std::uint8_t ch = frame[2];
    // Every frame of three bytes or more ticks the devices, whether or not it is answered, so
    // command data changes from read to read.
    advanceDevices();
    switch (frame[0]) {
    case Identification:
        return closeFrame({Identification, 0x03,
                           model_ == GatewayModel::Vela3hRtu ? serialGatewayType : ethernetGatewayType, 0x01,
                           0x00});
    case Configuration:
        return closeFrame({Configuration, 0x01, 0x00});
    case SerialBlock:
        serialBlock_.assign(frame.begin(), frame.end());
        return expectedAcknowledgement(frame);
    // The stored block is copied under the read code, with one zero byte after its closing byte.
    case SerialBlockRead: {
        Bytes reply = withCode(serialBlock_, SerialBlockRead);
        reply.push_back(0);
        return reply;
    }
    case ChannelFrame:
    case CommandFrame:
    case TablePiece:
        return storeDownloaded(frame);
    // A reset is only counted; it gets no answer.
    case RemoteReset:
        ++resets_;
        return std::nullopt;
    case ChannelRecordRead:
        return channelRecord(ch);
    case CommandRecordRead:
        return commandRecord(ch, frame.size() > 3 ? frame[3] : 0);
    case TableRead:
        if (!hasRequestFields(frame))
            return std::nullopt;
        // The offset is the big-endian pair at bytes 3 and 4, and the count is byte 5.
        return tableBytes(ch, static_cast<std::uint16_t>(frame[3] << 8 | frame[4]), frame[5]);
    default:
        return answerDebug(frame);
    }
}

std::optional<Bytes> GatewayEngine::answerDebug(std::span<const std::uint8_t> frame) {
    using namespace frame_kind;
    // Only reached from answerPrivate's default case, which has already required three bytes.
    const std::uint8_t ch = frame[2];
    switch (frame[0]) {
    case ChannelStatus:
        return channelStatus(ch);
    case NodeStatus:
        return nodeStatus(ch);
    case ClearErrors:
        // The error count is zeroed and the request itself is the answer.
        channel(ch).errors = 0;
        return Bytes(frame.begin(), frame.end());
    case MemoryRead:
        return memoryRead(frame);
    case MemoryWrite:
        return memoryWrite(frame);
    case CommandData:
        return commandData(ch, frame.size() > 3 ? frame[3] : 0);
    case CommandWrite:
        return expectedAcknowledgement(frame);
    case PassThrough:
        // The HART bytes lie between the three header bytes and the closing byte; a frame of four
        // bytes or fewer leaves them empty.
        return passThrough(ch, frame.size() > 4 ? frame.subspan(3, frame.size() - 4)
                                                : std::span<const std::uint8_t>{});
    default:
        return std::nullopt;
    }
}

Bytes GatewayEngine::storeDownloaded(std::span<const std::uint8_t> frame) {
    Channel& stored = channel(frame[2]);
    // A channel frame starts a new download: it replaces the record and drops the commands and
    // table, which the frames after it build up again.
    if (frame[0] == frame_kind::ChannelFrame) {
        stored.record.assign(frame.begin(), frame.end());
        stored.commands.clear();
        stored.table.clear();
    } else if (frame[0] == frame_kind::CommandFrame) {
        stored.commands.emplace_back(frame.begin(), frame.end());
    } else {
        writeTable(frame);
    }
    // Marks the channel so runPolling reconfigures it once the download has been quiet long
    // enough.
    stored.changed = true;
    stored.changedAt = clockSeconds_;
    return expectedAcknowledgement(frame);
}

Bytes GatewayEngine::channelRecord(std::uint8_t index) {
    return withCode(channel(index).record, frame_kind::ChannelRecordRead);
}

Bytes GatewayEngine::commandRecord(std::uint8_t index, std::uint8_t i) {
    const Channel& stored = channel(index);
    if (i < stored.commands.size())
        return withCode(stored.commands[i], frame_kind::CommandRecordRead);
    // No such command: a record of zeros, as long as any command frame.
    Bytes record(commandFrameLength - 1, 0);
    record[0] = frame_kind::CommandRecordRead;
    record[1] = 0x0E;
    record[2] = index;
    record[3] = i;
    return closeFrame(std::move(record));
}

Bytes GatewayEngine::tableBytes(std::uint8_t index, std::uint16_t offset, std::uint8_t count) {
    const Bytes& table = channel(index).table;
    // The length byte counts the channel index with the data, so count 4 gives 5. Offset 258 with
    // count 4 sends table bytes 258 to 261, reading zero past the table's end.
    Bytes reply{frame_kind::TableRead, static_cast<std::uint8_t>(count + 1), index};
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = offset + i;
        reply.push_back(at < table.size() ? table[at] : 0);
    }
    return closeFrame(std::move(reply));
}

void GatewayEngine::writeTable(std::span<const std::uint8_t> frame) {
    if (!hasRequestFields(frame))
        return;
    const std::size_t offset = static_cast<std::size_t>(frame[3] << 8 | frame[4]);
    // The data runs from byte 6 to just before the closing byte, so the count is capped by what
    // the frame holds: a 12-byte frame claiming 10 writes 5.
    const std::size_t count = std::min<std::size_t>(frame[5], frame.size() - 7);
    Bytes& table = channel(frame[2]).table;
    // The table grows with zeros to hold the piece, so pieces can arrive in any order.
    if (table.size() < offset + count)
        table.resize(offset + count, 0);
    std::copy_n(frame.begin() + 6, count, table.begin() + static_cast<std::ptrdiff_t>(offset));
}

Bytes GatewayEngine::channelStatus(std::uint8_t index) {
    Channel& stored = channel(index);
    ++stored.requests;
    // Both counts are sent as single bytes and wrap: 300 requests send 44.
    const auto requests = static_cast<std::uint8_t>(stored.requests);
    const auto errors = static_cast<std::uint8_t>(stored.errors);
    Bytes reply =
        closeFrame({frame_kind::ChannelStatus, 0x06, index, static_cast<std::uint8_t>(stored.requests % 4),
                    requests, static_cast<std::uint8_t>(requests - errors), errors});
    reply.push_back(0);
    return reply;
}

Bytes GatewayEngine::nodeStatus(std::uint8_t index) {
    const Channel& stored = channel(index);
    // Capped at 140 commands, one status byte each.
    const std::size_t count = std::min<std::size_t>(stored.commands.size(), 140);
    Bytes reply{frame_kind::NodeStatus, static_cast<std::uint8_t>(count + 1), index};
    // A fixed status first, then what the polling found; a command the polling has not run
    // yet answers unless its output is disabled.
    for (std::size_t k = 0; k < count; ++k) {
        const auto fixed = commandStatuses_.find(static_cast<int>(k));
        const auto polled = polling_.commandStatus(index, k);
        reply.push_back(fixed != commandStatuses_.end() ? fixed->second
                        : polled                        ? *polled
                        : stored.commands[k][6] == 3    ? 0
                                                        : 1);
    }
    return closeFrame(std::move(reply));
}

Bytes GatewayEngine::memoryRead(std::span<const std::uint8_t> frame) {
    if (!hasRequestFields(frame))
        return {};
    const std::size_t start = static_cast<std::size_t>(frame[3] << 8 | frame[4]);
    // At most 89 bytes per read; the reply echoes the start address and reads zero past the end of
    // memory.
    const std::size_t count = std::min<std::size_t>(frame[5], 89);
    Bytes reply{frame_kind::MemoryRead, static_cast<std::uint8_t>(3 + count), 0x00, frame[3], frame[4]};
    for (std::size_t i = 0; i < count; ++i)
        reply.push_back(start + i < memory_.size() ? memory_[start + i] : 0);
    return closeFrame(std::move(reply));
}

Bytes GatewayEngine::memoryWrite(std::span<const std::uint8_t> frame) {
    if (!hasRequestFields(frame))
        return {};
    const std::size_t start = static_cast<std::size_t>(frame[3] << 8 | frame[4]);
    // Bytes from index 5 up to but not including the closing byte land from the start address on;
    // any past the end of memory are dropped.
    for (std::size_t i = 5; i + 1 < frame.size(); ++i)
        if (start + i - 5 < memory_.size())
            memory_[start + i - 5] = frame[i];
    return expectedAcknowledgement(frame);
}

Bytes GatewayEngine::commandData(std::uint8_t index, std::uint8_t node) {
    const Bytes* found = nullptr;
    // Without a break, the last record for the node wins.
    for (const Bytes& record : channel(index).commands)
        if (record[3] == node)
            found = &record;
    // The command number is byte 5 of the record and the device's address byte 4; with no record,
    // command 0 is taken.
    const std::uint8_t command = found != nullptr ? (*found)[5] : 0;
    Bytes payload{0x00, 0x00};
    // A fixed reply for the command takes precedence over both the device and the generated data.
    if (const auto fixed = deviceReplies_.find(command); fixed != deviceReplies_.end()) {
        payload = fixed->second;
    } else if (found != nullptr) {
        // The command's device answers as the polling hears it, with the request bytes
        // from send memory; a silent address leaves the communication failure.
        const auto fields = decodeCommandRecord(*found);
        if (const SimulatedDevice* device = deviceAt(index, (*found)[4]); device && fields) {
            const std::size_t start = std::min<std::size_t>(fields->sendStart, memory_.size());
            const std::size_t end = std::min<std::size_t>(start + fields->sendLength, memory_.size());
            const DeviceReply reply =
                deviceReply(*device, command, std::span(memory_).subspan(start, end - start), seconds_);
            // The payload is a status byte, then the response code, then the device's data.
            payload = {0x00, reply.responseCode};
            payload.insert(payload.end(), reply.data.begin(), reply.data.end());
        } else {
            payload = {GatewayPolling::NoReplyStatus, 0x00};
        }
    } else {
        // With no record for the node, deviceData answers, after two zero bytes.
        const Bytes data = deviceData(command, tick_);
        payload.insert(payload.end(), data.begin(), data.end());
    }
    // The length byte counts the channel and node bytes with the payload.
    Bytes reply{frame_kind::CommandData, static_cast<std::uint8_t>(payload.size() + 2), index, node};
    reply.insert(reply.end(), payload.begin(), payload.end());
    return closeFrame(std::move(reply));
}

Bytes GatewayEngine::passThrough(std::uint8_t index, std::span<const std::uint8_t> bytes) {
    // A HART request goes to the device it addresses, whose reply comes back once it is
    // complete; an address with no device stays silent. Other bytes come back as they are
    // (a loop-back on the channel), and a poll finds nothing waiting.
    const HartFrameParse parsed = parseHartFrame(bytes);
    // Built up rather than from a list: GCC 12 takes an insert after a two-byte list for a write
    // past its end.
    Bytes reply;
    reply.reserve(2 + bytes.size());
    reply.push_back(frame_kind::PassThrough);
    reply.push_back(0x00);
    if (!parsed.frame) {
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    } else if (!parsed.frame->fromSlave) {
        const HartFrame& request = *parsed.frame;
        if (const SimulatedDevice* device = addressedDevice(index, request.address)) {
            const DeviceReply answer = deviceReply(*device, request.command, request.data, seconds_);
            const Bytes hart = hartReply(request.address, request.command, answer.responseCode,
                                         answer.deviceStatus, answer.data);
            reply.insert(reply.end(), hart.begin(), hart.end());
        }
    }
    // Capped at 257 bytes so the length byte, the size less the two header bytes, fits in one
    // byte.
    reply.resize(std::min<std::size_t>(reply.size(), 257));
    reply[1] = static_cast<std::uint8_t>(reply.size() - 2);
    return reply;
}

const SimulatedDevice* GatewayEngine::addressedDevice(int channelIndex, const HartAddress& address) {
    if (const int* polling = std::get_if<int>(&address))
        return deviceAt(channelIndex, *polling);
    const auto& unique = std::get<HartLongAddress>(address);
    // A long address is matched by building each polling address's long address and comparing it.
    for (int polling = 0; polling <= HartHighestPollingAddress; ++polling) {
        // Without a devices file every address has its device; with one, only those it names.
        if (fileDevices_ && fileDevices_->count({channelIndex + 1, polling}) == 0)
            continue;
        // The skip above keeps deviceAt from answering null here when a devices file is loaded;
        // without one it makes the device.
        const SimulatedDevice* device = deviceAt(channelIndex, polling);
        const HartLongAddress its{static_cast<std::uint8_t>(device->manufacturer & 0x3F), device->deviceType,
                                  uniqueId(*device)};
        if (its == unique)
            return device;
    }
    return nullptr;
}

void GatewayEngine::advanceDevices() {
    ++tick_;
}

const SimulatedDevice* GatewayEngine::deviceAt(int channelIndex, int address) {
    // Channels are counted from 1 in the device keys, so channel index 0 looks up channel 1.
    const std::pair key{channelIndex + 1, address};
    if (fileDevices_) {
        const auto found = fileDevices_->find(key);
        return found != fileDevices_->end() ? &found->second : nullptr;
    }
    // Without a devices file, a default device is made on first use and kept, so later lookups see
    // the same device.
    auto found = defaultDevices_.find(key);
    if (found == defaultDevices_.end())
        found = defaultDevices_.emplace(key, defaultDevice(key.first, address)).first;
    return &found->second;
}

void GatewayEngine::runPolling(double seconds, double clockSeconds) {
    // A download sends a channel's frames a few milliseconds apart.
    constexpr double settleSeconds = 0.1;
    seconds_ = seconds;
    clockSeconds_ = clockSeconds;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        Channel& stored = channels_[i];
        // A channel reaches the polling only after 0.1 s without new frames: changed at 5.00, a
        // clock of 5.05 skips it and 5.12 configures it.
        if (!stored.changed || clockSeconds - stored.changedAt < settleSeconds)
            continue;
        // The flag is cleared first so a settled download is configured once.
        stored.changed = false;
        polling_.configure(static_cast<int>(i), stored.record, stored.commands, stored.table, seconds);
    }
    polling_.run(seconds, memory_,
                 [this](int channelIndex, int address) { return deviceAt(channelIndex, address); });
}

std::uint8_t GatewayEngine::modbusSlaveAddress() const {
    // Zero when the block is too short to hold the address at byte 7, or when byte 2 is not the
    // Modbus slave mode.
    if (serialBlock_.size() < 8 || serialBlock_[2] != ModbusSlaveMode)
        return 0;
    return serialBlock_[7];
}

std::optional<Bytes> GatewayEngine::answerManagement(std::span<const std::uint8_t> request) {
    // Every management request starts with three zero bytes and has at least an eight-byte header;
    // others get no answer.
    if (request.size() < 8 || request[0] != 0 || request[1] != 0 || request[2] != 0)
        return std::nullopt;
    switch (request[3]) {
    case management_code::NetworkRead: {
        Bytes reply = ethernetBlock_;
        reply[3] = management_code::NetworkRead;
        return reply;
    }
    case management_code::NetworkWrite: {
        // Only a request of 32 bytes or more replaces the stored block, and only its first 32
        // bytes are kept; the answer is the header padded to 16 bytes.
        if (request.size() >= 32)
            ethernetBlock_.assign(request.begin(), request.begin() + 32);
        Bytes reply = managementHeader(management_code::NetworkWrite, 8);
        reply.resize(16, 0);
        return reply;
    }
    case management_code::Identity: {
        Bytes reply = managementHeader(management_code::Identity, 8);
        for (char c : std::string_view("OrlaTech"))
            reply.push_back(static_cast<std::uint8_t>(c));
        return reply;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Bytes> GatewayEngine::answerSearch(std::span<const std::uint8_t> request) const {
    if (request.size() < 8 || request[3] != management_code::Search)
        return std::nullopt;
    // A fixed 68-byte answer; bytes 10 and 11 differ per Ethernet model and stay zero for any
    // other model.
    Bytes reply(68, 0);
    reply[3] = management_code::Search;
    if (model_ == GatewayModel::Vela3hTcp) {
        reply[10] = 0xF8;
        reply[11] = 0x0C;
    } else if (model_ == GatewayModel::Vela1hTcp) {
        reply[10] = 0xF0;
        reply[11] = 0x3C;
    }
    reply[25] = 1; // firmware 1.5
    reply[27] = 5;
    const std::array<std::uint8_t, 6> mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // The hardware address fills bytes 28 to 33 and the loopback address fills bytes 36 to 39.
    std::copy(mac.begin(), mac.end(), reply.begin() + 28);
    const std::array<std::uint8_t, 4> loopback{127, 0, 0, 1};
    std::copy(loopback.begin(), loopback.end(), reply.begin() + 36);
    reply[67] = 1; // remote configuration allowed
    return reply;
}

} // namespace korvan::sim
