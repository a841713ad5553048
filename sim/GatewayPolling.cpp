#include "GatewayPolling.h"

#include "hart/HartCommandCatalogue.h"
#include "link/ConfigurationFrames.h"
#include "mapping/HartFrameTiming.h"

#include <algorithm>

namespace korvan::sim {
namespace {

constexpr int ReceiveMemoryEnd = 3000;
constexpr std::uint8_t Answered = 1;
constexpr std::uint8_t NoResponse = 3;
// A simulator that was held up (a debugger, a loaded machine) does not replay the rounds it
// missed: past this lag, or two rounds when they are longer, the channel goes on from now.
constexpr double MostLagSeconds = 2.0;

int word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes.size() > at + 1 ? bytes[at] << 8 | bytes[at + 1] : 0;
}

int byteAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes.size() > at ? bytes[at] : 0;
}

// The reply data bytes that travel on the line: the catalogue's layout, or as far as the
// project copies when that is further (the poll budget's rule).
int replyDataBytes(int number, int configured) {
    int catalogued = 0;
    for (const HartFieldInfo& field : HartCommandCatalogue::instance().fields(number))
        catalogued = std::max(catalogued, field.startByte + field.length);
    return std::clamp(std::max(catalogued, configured), 0, 255);
}

// The segments of an Advanced command as the channel's table holds them: a count, then four
// bytes per segment.
std::vector<SegmentRecord> tableSegments(std::span<const std::uint8_t> table, std::size_t offset) {
    std::vector<SegmentRecord> segments;
    if (offset >= table.size())
        return segments;
    const std::size_t count = table[offset];
    for (std::size_t k = 0; k < count && offset + 1 + 4 * (k + 1) <= table.size(); ++k)
        segments.push_back(decodeSegmentRecord(table.subspan(offset + 1 + 4 * k).first<4>()));
    return segments;
}

void put(GatewayPolling::Memory& memory, int address, std::uint8_t value) {
    if (address >= 0 && address < ReceiveMemoryEnd)
        memory[static_cast<std::size_t>(address)] = value;
}

} // namespace

void GatewayPolling::configure(int index, std::span<const std::uint8_t> channelRecord,
                               const std::vector<Bytes>& commands, std::span<const std::uint8_t> table,
                               double seconds) {
    Channel& channel = channels_.at(static_cast<std::size_t>(index) % channels_.size());
    channel = Channel{};
    // The 'C' frame: polling switch at byte 4, delay and response time-out at 5-6 and 7-8,
    // repetitions at 9, time-out action and count at 12 and 13.
    channel.polling = byteAt(channelRecord, 4) != 0;
    const double delay = word(channelRecord, 5) / 1000.0;
    const double timeout = word(channelRecord, 7) / 1000.0;
    const int attempts = 1 + byteAt(channelRecord, 9);
    channel.clearAfterTimeouts = byteAt(channelRecord, 12) == 1;
    channel.timeoutCount = byteAt(channelRecord, 13);
    channel.nextAt = seconds;
    channel.roundSeconds = 0;
    for (const Bytes& record : commands) {
        const auto fields = decodeCommandRecord(record);
        if (!fields)
            continue;
        Command command;
        command.address = fields->slaveAddress;
        command.number = fields->hartCommand;
        command.outputMode = fields->outputMode;
        command.sendStart = fields->sendStart;
        command.sendLength = fields->sendLength;
        command.receiveStart = fields->receiveStart;
        command.receiveLength = fields->receiveLength;
        command.advanced = fields->advanced;
        int configured = command.receiveLength;
        if (command.advanced) {
            command.segments = tableSegments(table, fields->tableOffset);
            configured = 0;
            for (const SegmentRecord& segment : command.segments)
                if (segment.offset != StatusEntryStartByte)
                    configured = std::max(configured, segment.offset + segment.length);
        }
        // The command's slot in the round, as the poll budget counts it: the delay between
        // polls, or the transaction on the line when that takes longer; a silent device
        // costs every attempt's request and time-out.
        const double wire = hart_timing::transactionMs(command.number, command.sendLength,
                                                       replyDataBytes(command.number, configured)) /
                            1000.0;
        const double silent =
            attempts * (hart_timing::requestMs(command.number, command.sendLength) / 1000.0 + timeout);
        command.answeredSeconds = std::max(delay, wire);
        command.silentSeconds = std::max({delay, wire, silent});
        channel.roundSeconds += command.silentSeconds;
        channel.commands.push_back(std::move(command));
    }
}

bool GatewayPolling::isDue(const Command& command, bool polling, const Memory& memory) {
    if (command.outputMode == 3)
        return false;
    if (!command.sent)
        return true; // every enabled command runs once after the download
    if (!polling)
        return false;
    if (command.outputMode == 0)
        return true;
    if (command.outputMode != 1)
        return false; // initialization: once only
    // Change of state: when the master changed the send data since the last request.
    const auto first = memory.begin() + std::clamp(command.sendStart, 0, 5000);
    const auto last = memory.begin() + std::clamp(command.sendStart + command.sendLength, 0, 5000);
    return !std::equal(first, last, command.lastRequest.begin(), command.lastRequest.end());
}

void GatewayPolling::run(double seconds, Memory& memory, const DeviceLookup& devices) {
    for (std::size_t index = 0; index < channels_.size(); ++index) {
        Channel& channel = channels_[index];
        if (channel.commands.empty())
            continue;
        if (seconds - channel.nextAt > std::max(MostLagSeconds, 2 * channel.roundSeconds))
            channel.nextAt = seconds;
        // A round in which nothing is due costs no time: the channel waits for the next check.
        std::size_t idle = 0;
        while (channel.nextAt <= seconds && idle < channel.commands.size()) {
            Command& command = channel.commands[channel.next];
            channel.next = (channel.next + 1) % channel.commands.size();
            if (!isDue(command, channel.polling, memory)) {
                ++idle;
                continue;
            }
            idle = 0;
            transact(channel, command, static_cast<int>(index), channel.nextAt, memory, devices);
            channel.nextAt += command.status == Answered ? command.answeredSeconds : command.silentSeconds;
        }
        if (idle >= channel.commands.size())
            channel.nextAt = seconds;
    }
}

void GatewayPolling::transact(const Channel& channel, Command& command, int index, double seconds,
                              Memory& memory, const DeviceLookup& devices) {
    command.sent = true;
    const auto sendFirst = static_cast<std::size_t>(std::clamp(command.sendStart, 0, 5000));
    const auto sendLast =
        static_cast<std::size_t>(std::clamp(command.sendStart + command.sendLength, 0, 5000));
    command.lastRequest.assign(memory.begin() + static_cast<std::ptrdiff_t>(sendFirst),
                               memory.begin() + static_cast<std::ptrdiff_t>(sendLast));
    if (const SimulatedDevice* device = devices(index, command.address)) {
        command.status = Answered;
        command.silentRounds = 0;
        copyReply(command,
                  modbusCopy(*device, command.number,
                             deviceReply(*device, command.number, command.lastRequest, seconds)),
                  memory);
    } else {
        command.status = NoResponse;
        ++command.silentRounds;
        markSilence(command,
                    channel.clearAfterTimeouts && command.silentRounds >= std::max(channel.timeoutCount, 1),
                    memory);
    }
}

void GatewayPolling::copyReply(const Command& command, const DeviceReply& reply, Memory& memory) {
    // The two status bytes as the gateway keeps them: communication status (0, the device
    // was heard) and the response code.
    const std::array<std::uint8_t, 2> status{0, reply.responseCode};
    const auto dataByte = [&reply](int at) -> std::uint8_t {
        return at >= 0 && static_cast<std::size_t>(at) < reply.data.size()
                   ? reply.data[static_cast<std::size_t>(at)]
                   : 0;
    };
    if (!command.advanced) {
        for (int i = 0; i < command.receiveLength; ++i)
            put(memory, command.receiveStart + i, dataByte(i));
        return;
    }
    for (const SegmentRecord& segment : command.segments) {
        const bool isStatus = segment.offset == StatusEntryStartByte;
        // Register swap exchanges the two registers of a 4-byte value: ABCD lands as CDAB.
        const bool swap = segment.swap && segment.length == 4;
        for (int i = 0; i < segment.length; ++i) {
            const int from = swap ? (i + 2) % 4 : i;
            const std::uint8_t value = isStatus ? (from < 2 ? status[static_cast<std::size_t>(from)] : 0)
                                                : dataByte(segment.offset + from);
            put(memory, segment.address + i, value);
        }
    }
}

void GatewayPolling::markSilence(const Command& command, bool clear, Memory& memory) {
    // The status segments tell the master that no reply came; the data stay as they were
    // until "Clear" empties them after the set number of silent rounds.
    if (!command.advanced) {
        if (clear)
            for (int i = 0; i < command.receiveLength; ++i)
                put(memory, command.receiveStart + i, 0);
        return;
    }
    for (const SegmentRecord& segment : command.segments) {
        const bool status = segment.offset == StatusEntryStartByte;
        for (int i = 0; i < segment.length; ++i)
            if (status)
                put(memory, segment.address + i, i == 0 ? NoReplyStatus : 0);
            else if (clear)
                put(memory, segment.address + i, 0);
    }
}

std::optional<std::uint8_t> GatewayPolling::commandStatus(int channel, std::size_t k) const {
    const Channel& stored = channels_.at(static_cast<std::size_t>(channel) % channels_.size());
    if (k >= stored.commands.size())
        return std::nullopt;
    return stored.commands[k].status;
}

} // namespace korvan::sim
