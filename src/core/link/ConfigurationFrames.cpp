/*
 * Builds the frames a download writes and the acknowledgements the gateway answers with, and reads
 * a command record back for an upload. Item values go into fixed byte positions, 16-bit values
 * high byte first, and closeFrame finishes each frame. commandFields gathers a command's basic
 * values; the caller then sets the advanced flag and table offset before commandFrame.
 * decodeCommandRecord reads the same positions back.
 */
#include "link/ConfigurationFrames.h"

#include "link/FrameTable.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/CommandItems.h"

namespace korvan {
namespace {

// Keeps bits 0–7; high keeps bits 8–15, so 1000 (0x03E8) splits into high 0x03 and low 0xE8.
// Higher bits are dropped.
std::uint8_t low(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t high(int value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

Bytes channelFrame(const CHartbus& channel, std::uint8_t channelIndex) {
    using namespace channel_item;
    const int delay = channel.itemIntValue(DelayBetweenPolls);
    const int timeout = channel.itemIntValue(ResponseTimeout);
    // 0x0C matches the twelve bytes that follow it. The command count keeps only its low byte, so
    // 300 commands would be sent as 44.
    return closeFrame({frame_kind::ChannelFrame, 0x0C, channelIndex, low(channel.itemChoiceIndex(MasterType)),
                       low(channel.itemChoiceIndex(Polling)), high(delay), low(delay), high(timeout),
                       low(timeout), low(channel.itemChoiceIndex(MaximumRepetitions)),
                       low(channel.itemChoiceIndex(NetworkMode)), low(channel.commandCount()),
                       low(channel.itemChoiceIndex(TimeoutAction)), low(channel.itemIntValue(TimeoutCount))});
}

Bytes channelAcknowledgement(std::uint8_t channelIndex) {
    return closeFrame({frame_kind::ChannelFrame, 0x01, channelIndex});
}

CommandFields commandFields(const COrlaCommand& command, std::uint8_t channel, std::uint8_t sequence,
                            std::uint32_t slaveAddress) {
    using namespace command_item;
    CommandFields fields;
    fields.channel = channel;
    fields.sequence = sequence;
    // The slave address and HART command number keep only their low byte; the memory starts are
    // cut to 16 bits.
    fields.slaveAddress = low(static_cast<int>(slaveAddress));
    fields.hartCommand = low(static_cast<int>(command.commandNumber()));
    fields.outputMode = low(command.itemChoiceIndex(OutputMode));
    fields.receiveStart = static_cast<std::uint16_t>(command.itemIntValue(ReceiveMemoryStart));
    fields.receiveLength = low(command.itemIntValue(ReceiveLengthBytes));
    fields.sendStart = static_cast<std::uint16_t>(command.itemIntValue(SendMemoryStart));
    fields.sendLength = low(command.itemIntValue(SendLengthBytes));
    return fields;
}

Bytes commandFrame(const CommandFields& fields, bool serialLink) {
    // The advanced form zeroes the receive start and length and sets the flag byte to 1 with the
    // table offset. The basic form keeps the receive range and zeroes the offset. 0x0E matches the
    // fourteen bytes that follow the length byte.
    const bool basic = !fields.advanced;
    const int receiveStart = basic ? fields.receiveStart : 0;
    return closeFrame({frame_kind::CommandFrame, static_cast<std::uint8_t>(basic && serialLink ? 0x0B : 0x0E),
                       fields.channel, fields.sequence, fields.slaveAddress, fields.hartCommand,
                       fields.outputMode, high(receiveStart), low(receiveStart),
                       basic ? fields.receiveLength : std::uint8_t{0}, high(fields.sendStart),
                       low(fields.sendStart), fields.sendLength, static_cast<std::uint8_t>(basic ? 0 : 1),
                       basic ? std::uint8_t{0} : high(fields.tableOffset),
                       basic ? std::uint8_t{0} : low(fields.tableOffset)});
}

Bytes commandAcknowledgement(std::uint8_t channelIndex) {
    return closeFrame({frame_kind::CommandFrame, 0x01, channelIndex});
}

// Byte 2 onward mirrors commandFrame's layout; bytes 0 and 1 are not checked here. Only a flag
// byte of exactly 1 counts as advanced.
std::optional<CommandFields> decodeCommandRecord(std::span<const std::uint8_t> record) {
    if (record.size() < commandFrameLength)
        return std::nullopt;
    CommandFields fields;
    fields.channel = record[2];
    fields.sequence = record[3];
    fields.slaveAddress = record[4];
    fields.hartCommand = record[5];
    fields.outputMode = record[6];
    fields.receiveStart = static_cast<std::uint16_t>(record[7] << 8 | record[8]);
    fields.receiveLength = record[9];
    fields.sendStart = static_cast<std::uint16_t>(record[10] << 8 | record[11]);
    fields.sendLength = record[12];
    fields.advanced = record[13] == 1;
    fields.tableOffset = static_cast<std::uint16_t>(record[14] << 8 | record[15]);
    return fields;
}

// Byte 3 holds the Identity code and byte 7 the value 0x08, the two bytes isIdentityAnswer checks
// in the reply.
std::array<std::uint8_t, 16> identityRequest() {
    return {0x00, 0x00, 0x00, management_code::Identity, 0x00, 0x00, 0x00, 0x08, 'O', 'r', 'l', 'a', 'T',
            'e',  'c',  'h'};
}

// Needs at least 8 bytes; only bytes 3 and 7 are compared, and anything beyond them is ignored.
bool isIdentityAnswer(std::span<const std::uint8_t> answer) {
    return answer.size() >= 8 && answer[3] == management_code::Identity && answer[7] == 0x08;
}

} // namespace korvan
