#pragma once

namespace korvan {

// The last response byte a segment record can start at: its offset shares one byte with the
// record mark (bit 7) and the swap flag (bit 6).
inline constexpr int LastSegmentOffset = 0x3F;

} // namespace korvan
