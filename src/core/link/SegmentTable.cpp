/*
 * Turns a command's segment items into 4-byte records and packs them into a table that is sent in
 * pieces. SegmentTable::addCommand appends one entry per command and returns where it starts,
 * pieces() cuts the table into one piece per entry with a 4-byte head on the first, tableFrame
 * wraps a piece in a frame, and serialBlocks splits such a frame into smaller frames for the
 * serial line.
 */
#include "link/SegmentTable.h"

#include "base/Decimal.h"
#include "link/FrameTable.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"

#include <algorithm>

namespace korvan {

// Stops at the first missing record, so the result may hold fewer than segmentCount() entries.
std::vector<SegmentRecord> commandSegments(const COrlaCommand& command) {
    std::vector<SegmentRecord> segments;
    const int n = command.segmentCount();
    for (int i = 0; i < n; ++i) {
        const COrlaItem* record = command.segmentRecord(static_cast<std::size_t>(i));
        if (record == nullptr)
            break;
        segments.push_back({record->segmentEnabled(), record->segmentSwap(),
                            decimalValue(record->segmentOffset()), decimalValue(record->segmentLength()),
                            decimalValue(record->segmentAddress())});
    }
    return segments;
}

// Byte 0 is 0x80, plus 0x40 for swap, plus the offset; then the length's low byte, then the
// address low byte first. Swap with offset 5 gives 0xC5.
std::array<std::uint8_t, 4> encodeSegmentRecord(const SegmentRecord& record) {
    // The sum wraps modulo 256; it is taken unsigned so that no offset can overflow it.
    const unsigned first = 0x80u + (record.swap ? 0x40u : 0u) + static_cast<unsigned>(record.offset);
    return {static_cast<std::uint8_t>(first & 0xFF), static_cast<std::uint8_t>(record.length & 0xFF),
            static_cast<std::uint8_t>(record.address & 0xFF),
            static_cast<std::uint8_t>((record.address >> 8) & 0xFF)};
}

// Reverses encodeSegmentRecord: 0xC5 gives swap and offset 197 - 64 - 128 = 5. The four bytes
// carry no enable bit, so every decoded record is enabled.
SegmentRecord decodeSegmentRecord(std::span<const std::uint8_t, 4> bytes) {
    SegmentRecord record;
    record.enable = true;
    record.swap = (bytes[0] & 0x40) != 0;
    record.offset = bytes[0] - (bytes[0] & 0x40) - 128;
    record.length = bytes[1];
    record.address = bytes[2] | bytes[3] << 8;
    return record;
}

// An entry is a count byte then 4 bytes per segment, so 2 segments take 9 bytes; the offset
// returned is where this entry starts, and the next entry begins 9 bytes later.
std::uint16_t SegmentTable::addCommand(std::span<const SegmentRecord> segments) {
    Bytes entry{static_cast<std::uint8_t>(segments.size())};
    for (const SegmentRecord& segment : segments) {
        const auto bytes = encodeSegmentRecord(segment);
        entry.insert(entry.end(), bytes.begin(), bytes.end());
    }
    const std::uint16_t offset = nextOffset_;
    nextOffset_ = static_cast<std::uint16_t>(nextOffset_ + entry.size());
    totalSegments_ += segments.size();
    entries_.push_back(std::move(entry));
    return offset;
}

// The first piece starts with three zero bytes and the low byte of the entries' total size, since
// each entry is 1 + 4 x its segments bytes: entries of 2 and 1 segments give 4 x 3 + 2 = 14 = 9 +
// 5, and the pieces lie at 0 and 13.
std::vector<SegmentTable::Piece> SegmentTable::pieces() const {
    std::vector<Piece> result;
    std::uint16_t offset = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Piece piece{offset, {}};
        if (i == 0)
            piece.data = {0, 0, 0, static_cast<std::uint8_t>((4 * totalSegments_ + entries_.size()) & 0xFF)};
        piece.data.insert(piece.data.end(), entries_[i].begin(), entries_[i].end());
        offset = static_cast<std::uint16_t>(offset + piece.data.size());
        result.push_back(std::move(piece));
    }
    return result;
}

// The length byte counts the channel, the two offset bytes and the count byte besides the data, so
// 10 bytes of data give 14; the offset goes high byte first.
Bytes tableFrame(std::uint8_t channel, std::uint16_t offset, std::span<const std::uint8_t> data) {
    Bytes frame{frame_kind::TablePiece,
                static_cast<std::uint8_t>((data.size() + 4) & 0xFF),
                channel,
                static_cast<std::uint8_t>(offset >> 8),
                static_cast<std::uint8_t>(offset & 0xFF),
                static_cast<std::uint8_t>(data.size() & 0xFF)};
    frame.insert(frame.end(), data.begin(), data.end());
    return closeFrame(std::move(frame));
}

// Reads a frame laid out as tableFrame's: channel at byte 2, offset at bytes 3 and 4, count at
// byte 5, data from byte 6, with the size - 7 bound leaving one byte after the data.
std::vector<Bytes> serialBlocks(std::span<const std::uint8_t> frame) {
    std::vector<Bytes> blocks;
    if (frame.size() < 7)
        return blocks;
    // A count larger than the bytes present is cut to them; a frame shorter than 7 bytes gives no
    // blocks.
    const std::size_t count = std::min<std::size_t>(frame[5], frame.size() - 7);
    auto offset = static_cast<std::uint16_t>(frame[3] << 8 | frame[4]);
    // Each block carries at most serialBlockData bytes at the offset they held in the original
    // frame, so the last block holds the remainder.
    for (std::size_t done = 0; done < count;) {
        const std::size_t k = std::min(count - done, serialBlockData);
        blocks.push_back(tableFrame(frame[2], offset, frame.subspan(6 + done, k)));
        done += k;
        offset = static_cast<std::uint16_t>(offset + k);
    }
    return blocks;
}

} // namespace korvan
