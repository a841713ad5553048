/*
 * Builds the upload's read requests and writes a received channel record into a channel. Each
 * request is its kind, a count of the bytes that follow, those bytes, and then closeFrame.
 */
#include "link/UploadFrames.h"

#include "model/CHartbus.h"
#include "model/COrlaItem.h"

namespace korvan {

Bytes channelRecordRequest(std::uint8_t channel) {
    return closeFrame({frame_kind::ChannelRecordRead, 0x01, channel});
}

Bytes commandRecordRequest(std::uint8_t channel, std::uint8_t i) {
    return closeFrame({frame_kind::CommandRecordRead, 0x02, channel, i});
}

// The offset goes high byte first, followed by the count of bytes to read.
Bytes tableReadRequest(std::uint8_t channel, std::uint16_t offset, std::uint8_t count) {
    return closeFrame({frame_kind::TableRead, 0x04, channel, static_cast<std::uint8_t>(offset >> 8),
                       static_cast<std::uint8_t>(offset & 0xFF), count});
}

// Returns record[11] to the caller and does not store it in the channel. Returns nothing when the
// record is short, of another kind or fails its checksum. 16-bit fields are high byte first.
std::optional<int> applyChannelRecord(CHartbus& channel, std::span<const std::uint8_t> record) {
    using namespace channel_item;
    if (record.size() < channelRecordLength || record[0] != frame_kind::ChannelRecordRead ||
        !hasValidChecksum(record.first(channelRecordLength)))
        return std::nullopt;
    channel.setItemChoice(MasterType, record[3]);
    channel.setItemChoice(Polling, record[4]);
    channel.setItemInt(DelayBetweenPolls, record[5] << 8 | record[6]);
    channel.setItemInt(ResponseTimeout, record[7] << 8 | record[8]);
    channel.setItemChoice(MaximumRepetitions, record[9]);
    // Byte 10 sets both the mode, shifted by 5, and the network mode choice.
    channel.setMode(record[10] + 5);
    channel.setItemChoice(NetworkMode, record[10]);
    channel.setItemChoice(TimeoutAction, record[12]);
    channel.setItemInt(TimeoutCount, record[13]);
    // Must come after the TimeoutAction write above, because the count is enabled only when that
    // action reads "Clear".
    if (COrlaItem* count = channel.itemAt(TimeoutCount))
        count->setEnabled(channel.itemAt(TimeoutAction)->value() == "Clear" ? 1 : 0);
    return record[11];
}

} // namespace korvan
