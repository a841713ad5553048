/*
 * Checks a project's mapping numbers and channel parameters against what the gateway's memories
 * and poll budget can hold, and formats the warnings that result. commandCapacity reads a
 * command's four mapping items, then its single receive range (Basic) or each segment record
 * (Advanced). It passes every start and length pair through heldRange, which records a warning in
 * the result's `unheld` for each number out of bounds and keeps the range only when both fit.
 * unheldChannelNumbers runs the same check on channel items. WarningCap, moreWarningsText and
 * wholeMilliseconds format warning counts and times for display.
 */
#include "mapping/GatewayCapacity.h"

#include "base/Decimal.h"
#include "hart/HartFieldInfo.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/CommandItems.h"
#include "model/SegmentRecord.h"

#include <charconv>
#include <cmath>

namespace korvan {
namespace {

// An inclusive range: both `low` and `high` are themselves accepted.
struct Bounds {
    int low;
    int high;
};

// The low end of 0 lets a command use no memory at all; only the upper end limits a length.
constexpr Bounds lengthBounds{0, LongestMemoryUse};
constexpr Bounds receiveBounds{ReceiveMemoryFirst, ReceiveMemoryLast};
constexpr Bounds sendBounds{SendMemoryFirst, SendMemoryLast};

// Both ends count: with sendBounds, 3000 and 4999 pass and 5000 fails.
bool within(int value, Bounds bounds) {
    return value >= bounds.low && value <= bounds.high;
}

std::string boundsText(Bounds bounds) {
    return decimalText(bounds.low) + "~" + decimalText(bounds.high);
}

// Checks one number; a number outside its bounds is named in `unheld`.
bool held(int value, Bounds bounds, UnheldNumber::Kind kind, const std::string& where,
          const std::string& item, const char* outside, std::vector<UnheldNumber>& unheld) {
    if (within(value, bounds))
        return true;
    // With where "Channel1 Node(0) Command ID3", a start of 6000 checked against the send memory
    // reads "…: <item> 6000 is outside the send memory (3000~4999); left out".
    unheld.push_back({kind, where + ": " + item + " " + decimalText(value) + " is outside " + outside + " (" +
                                boundsText(bounds) + "); left out"});
    return false;
}

// A memory use the gateway can hold, or nothing (both numbers are checked, so that each
// is named).
std::optional<MemoryRange> heldRange(const std::string& where, const std::string& startName, int start,
                                     Bounds memory, const char* memoryName, const std::string& lengthName,
                                     int length, std::vector<UnheldNumber>& unheld) {
    // The start is checked first, so its warning precedes the length's in `unheld`.
    const bool startHeld =
        held(start, memory, UnheldNumber::Kind::Address, where, startName, memoryName, unheld);
    const bool lengthHeld = held(length, lengthBounds, UnheldNumber::Kind::Length, where, lengthName,
                                 "what the gateway can hold", unheld);
    // A range with either number outside is dropped whole; nothing is clamped into bounds.
    if (!startHeld || !lengthHeld)
        return std::nullopt;
    return MemoryRange{start, length};
}

} // namespace

CommandCapacity commandCapacity(const std::string& where, const COrlaCommand& command) {
    using namespace command_item;
    CommandCapacity capacity;
    const auto& items = command.items();
    const COrlaItem* sendStart = items.exactlyAt(SendMemoryStart);
    const COrlaItem* sendLength = items.exactlyAt(SendLengthBytes);
    const COrlaItem* receiveStart = items.exactlyAt(ReceiveMemoryStart);
    const COrlaItem* receiveLength = items.exactlyAt(ReceiveLengthBytes);
    // A command lacking any of the four items returns the default: `complete` false, no ranges, no
    // offsets and no warnings.
    if (!sendStart || !sendLength || !receiveStart || !receiveLength)
        return capacity;
    // Set as soon as all four items exist, even if every range is later found unheld.
    capacity.complete = true;
    // The send range is checked the same way in both Basic and Advanced mode.
    capacity.send =
        heldRange(where, sendStart->name(), decimalValue(sendStart->value()), sendBounds, "the send memory",
                  sendLength->name(), decimalValue(sendLength->value()), capacity.unheld);
    if (!command.isAdvanced()) {
        capacity.receive.push_back(heldRange(where, receiveStart->name(), decimalValue(receiveStart->value()),
                                             receiveBounds, "the receive memory", receiveLength->name(),
                                             decimalValue(receiveLength->value()), capacity.unheld));
        // Basic gives exactly one receive entry and offset 0, so `receive` and `offsets` stay the
        // same length.
        capacity.offsets.push_back(0);
        return capacity;
    }
    // In Advanced mode the receive start and length items only count towards `complete`; each
    // segment record supplies its own range.
    const int count = command.segmentCount();
    for (int i = 0; i < count; ++i) {
        const COrlaItem* segment = command.segmentRecord(static_cast<std::size_t>(i));
        // The first missing record ends the loop, so there can be fewer entries than segmentCount;
        // both vectors still grow together.
        if (segment == nullptr)
            break;
        const std::string name = "segment " + decimalText(i + 1);
        const int offset = decimalValue(segment->segmentOffset());
        std::optional<MemoryRange> range = heldRange(
            where, name + " address", decimalValue(segment->segmentAddress()), receiveBounds,
            "the receive memory", name + " length", decimalValue(segment->segmentLength()), capacity.unheld);
        // The offset is judged apart from the range, so a range that passed can still be dropped;
        // its warning comes after any address or length warning. For example, an offset of
        // LastSegmentOffset + 1 drops the range.
        if (offset < 0 || offset > LastSegmentOffset) {
            capacity.unheld.push_back(
                {UnheldNumber::Kind::Offset, where + " " + name + " starts at response byte " +
                                                 decimalText(offset) +
                                                 ", which the download cannot carry (at most " +
                                                 decimalText(LastSegmentOffset) + "); left out"});
            range.reset();
        }
        // An empty entry is pushed too, so entry i always stands for segment i + 1, and the offset
        // is kept even when it was out of range.
        capacity.receive.push_back(range);
        capacity.offsets.push_back(offset);
    }
    return capacity;
}

std::vector<UnheldNumber> unheldChannelNumbers(const CHartbus& channel) {
    using namespace channel_item;
    std::vector<UnheldNumber> unheld;
    const std::string where = channel.busName();
    // An item the channel lacks is skipped without a warning.
    const auto check = [&](std::size_t position, Bounds bounds) {
        const COrlaItem* item = channel.items().exactlyAt(position);
        if (item != nullptr)
            static_cast<void>(held(decimalValue(item->value()), bounds, UnheldNumber::Kind::ChannelParameter,
                                   where, item->name(), "its range", unheld));
    };
    check(DelayBetweenPolls, {256, 65535});
    check(ResponseTimeout, {256, 65535});
    check(MaximumRepetitions, {0, 5});
    const COrlaItem* action = channel.items().exactlyAt(TimeoutAction);
    // The count is checked only when the action reads exactly "Clear"; any other value, or no
    // action item, skips it.
    if (action != nullptr && action->value() == "Clear")
        check(TimeoutCount, {1, 14});
    return unheld;
}

bool WarningCap::admit(std::size_t kind) {
    // Grows lazily, so any kind index can be used without registering it first.
    if (counts_.size() <= kind)
        counts_.resize(kind + 1, 0);
    // Every call counts, shown or not. With PerKind 20, the 20th call of a kind returns true and
    // the 21st returns false.
    return ++counts_[kind] <= PerKind;
}

std::size_t WarningCap::more(std::size_t kind) const {
    // 1,224 calls of one kind give 1,204; a kind never admitted, or one within PerKind, gives 0.
    return kind < counts_.size() && counts_[kind] > PerKind ? counts_[kind] - PerKind : 0;
}

std::string moreWarningsText(std::size_t count) {
    std::string digits = decimalText(static_cast<std::int64_t>(count));
    // Inserts a comma every three digits from the right and stops before the front, so "1204"
    // becomes "1,204" and "123456" becomes "123,456", with no leading comma.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return "\u2026 and " + digits + " more";
}

std::string wholeMilliseconds(double ms) {
    // NaN and infinities cannot be rounded to digits and read "-".
    if (!std::isfinite(ms))
        return "-";
    // 400 characters hold the 309 integer digits that fixed notation needs for the largest finite
    // double.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, std::round(ms), std::chars_format::fixed, 0);
    if (error != std::errc())
        return "-";
    std::string text(buffer, end);
    // Values from -0.5 up to -0.0 round to negative zero, which prints as "-0"; -0.3 is shown as
    // "0".
    return text == "-0" ? "0" : text;
}

} // namespace korvan
