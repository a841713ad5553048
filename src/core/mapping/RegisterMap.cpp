#include "mapping/RegisterMap.h"

#include "base/Decimal.h"
#include "hart/HartCommandCatalogue.h"
#include "mapping/CatalogueLengths.h"
#include "mapping/GatewayCapacity.h"
#include "mapping/MappingCollector.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace korvan {
namespace {

// Where each byte of one value came from, so that the raw view can name it.

// A register swap's order of a 4-byte value's bytes in memory.
constexpr std::array<int, 4> swappedOrder{2, 3, 0, 1};

// The catalogue's title of the command, a part of its description; empty when it has none.
std::string_view catalogueTitle(const COrlaCommand& command) {
    const std::string_view description =
        HartCommandCatalogue::instance().commandDescription(static_cast<int>(command.commandNumber()));
    std::string_view title = description.substr(0, description.find('\r'));
    while (!title.empty() && (title.back() == ':' || title.back() == ' '))
        title.remove_suffix(1);
    return title;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool isUnitCode(const HartFieldInfo& field) {
    return field.length == 1 && contains(field.description, "Units");
}

// Tag, descriptor and message fields travel as packed ASCII, four characters in three bytes.
bool isPackedAscii(const HartFieldInfo& field) {
    return (field.length == 6 || field.length == 12 || field.length == 24) &&
           (contains(field.description, "Tag") || contains(field.description, "Descriptor") ||
            contains(field.description, "Message"));
}

std::string_view dataTypeOf(int command, const HartFieldInfo& field, int length) {
    if (length != field.length)
        return "bytes";
    if (isFloatField(command, field))
        return "IEEE 754 float";
    if (isUnitCode(field))
        return "unit code";
    if (isPackedAscii(field))
        return "packed ASCII text";
    if (field.length == 3 && contains(field.description, "Date"))
        return "date";
    static constexpr std::array<std::string_view, 5> unsignedTypes{
        "bytes", "unsigned integer of 1 byte", "unsigned integer of 2 bytes", "unsigned integer of 3 bytes",
        "unsigned integer of 4 bytes"};
    if (field.length >= 1 && field.length <= 4)
        return unsignedTypes[static_cast<std::size_t>(field.length)];
    return "bytes";
}

std::string rangeText(int first, int length) {
    return length == 1
               ? std::to_string(first)
               : std::to_string(first) + "-" + std::to_string(static_cast<std::int64_t>(first) + length - 1);
}

std::string orderName(int address, const int* order, int length) {
    const bool odd = address % 2 != 0;
    if (length == 1)
        return odd ? "low byte" : "high byte";
    if (length > 4)
        return odd ? "in order, from a low byte" : "in order";
    std::string name = odd ? "-" : "";
    for (int i = 0; i < length; ++i) {
        if (odd && i % 2 == 1)
            name += ' ';
        if (!odd && i > 0 && i % 2 == 0 && length % 2 != 0)
            name += ' ';
        name += static_cast<char>('A' + order[i]);
    }
    if ((odd ? length + 1 : length) % 2 != 0)
        name += '-';
    return name;
}

// The bytes of a value of at most four bytes as they come, or as a register swap lands them.
constexpr std::array<int, 4> keptOrder{0, 1, 2, 3};

std::string orderName(int address, int length, bool swapped) {
    return orderName(address, swapped ? swappedOrder.data() : keptOrder.data(), length);
}

// The register of a memory address, rounding down below zero too.
int registerOf(int address) {
    return static_cast<int>(address >= 0 ? address / 2 : (static_cast<std::int64_t>(address) - 1) / 2);
}

// A project file may hold any address: bytes beyond the largest address there can be are left out.
int lengthThatFits(int address, int length) {
    return static_cast<int>(std::min<std::int64_t>(
        length, static_cast<std::int64_t>(std::numeric_limits<int>::max()) - address + 1));
}

void place(RegisterMapValue& value, int address, int length) {
    length = lengthThatFits(address, length);
    value.address = address;
    value.length = length;
    value.firstRegister = registerOf(address);
    value.registerCount = length > 0 ? registerOf(address + (length - 1)) - value.firstRegister + 1 : 0;
}

class Builder {
public:
    void addCommand(const CHartbus& channel, const COrlaNode& node, const COrlaCommand& command) {
        std::string owner = channel.busName() + " " + node.nodeName() + " " + command.commandName();
        const CommandCapacity capacity = commandCapacity(owner, command);
        if (!capacity.complete)
            return; // a command missing a mapping item is left out, as the conflict check does
        // What the gateway cannot hold is named once and left out of the map.
        for (const UnheldNumber& unheld : capacity.unheld)
            unheld_.emplace_back(static_cast<std::size_t>(unheld.kind), unheld.text);
        base_.bus = &channel;
        base_.node = &node;
        base_.command = &command;
        base_.channel = channel.busName();
        base_.nodeAddress = node.address();
        base_.commandNumber = static_cast<int>(command.commandNumber());
        base_.commandName = catalogueTitle(command);
        if (base_.commandName.empty())
            base_.commandName = texts_.emplace_back(command.commandName());
        owners_.push_back(std::move(owner));
        base_.owner = owners_.size() - 1;
        first_ = values_.size();
        if (capacity.send)
            addRequest(*capacity.send);
        if (!command.isAdvanced()) {
            if (capacity.receive.front())
                addBasicReply(*capacity.receive.front());
        } else {
            for (std::size_t i = 0; i < capacity.receive.size(); ++i)
                if (capacity.receive[i])
                    addSegment(command, i, *capacity.receive[i], capacity.offsets[i]);
        }
        linkUnits();
    }

    // Stable: at one address the uses stay in value order. Memory addresses lie in a short
    // range, so they are counted into place rather than compared.
    static void sortByAddress(std::vector<std::pair<int, RegisterByteUse>>& bytes) {
        if (bytes.empty())
            return;
        const auto [low, high] = std::minmax_element(
            bytes.begin(), bytes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto span = static_cast<std::size_t>(static_cast<std::int64_t>(high->first) - low->first) + 1;
        if (span > 4 * bytes.size() + 65536) {
            std::stable_sort(bytes.begin(), bytes.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            return;
        }
        const int base = low->first;
        std::vector<std::size_t> start(span + 1, 0);
        for (const auto& entry : bytes)
            ++start[static_cast<std::size_t>(entry.first - base) + 1];
        for (std::size_t i = 1; i <= span; ++i)
            start[i] += start[i - 1];
        std::vector<std::pair<int, RegisterByteUse>> sorted(bytes.size());
        for (const auto& entry : bytes)
            sorted[start[static_cast<std::size_t>(entry.first - base)]++] = entry;
        bytes = std::move(sorted);
    }

    void reserve(std::size_t values) {
        values_.reserve(values);
        fields_.reserve(values);
    }

    RegisterMap finish() {
        RegisterMap map;
        map.owners = std::move(owners_);
        map.values = std::move(values_);
        map.texts = std::move(texts_);
        std::vector<std::pair<int, RegisterByteUse>> bytes = byteUses(map);
        for (auto& [kind, text] : unheld_)
            warn(map, kind, {}, std::move(text));
        sortByAddress(bytes);
        fillRegisters(map, bytes);
        warnTwoCommandRegisters(map);
        for (std::size_t kind = 0; kind < moreAt_.size(); ++kind)
            if (moreAt_[kind] < map.warnings.size())
                map.warnings[moreAt_[kind]] = moreWarningsText(cap_.more(kind));
        return map;
    }

private:
    // Every memory byte's uses, in value order; a value at an odd address is warned about.
    std::vector<std::pair<int, RegisterByteUse>> byteUses(RegisterMap& map) {
        std::size_t byteCount = 0;
        for (const RegisterMapValue& value : map.values)
            byteCount += static_cast<std::size_t>(std::max(value.length, 0));
        std::vector<std::pair<int, RegisterByteUse>> bytes;
        bytes.reserve(byteCount);
        for (std::size_t v = 0; v < map.values.size(); ++v) {
            const RegisterMapValue& value = map.values[v];
            for (int i = 0; i < value.length; ++i)
                bytes.push_back({value.address + i,
                                 {v, static_cast<std::int64_t>(value.firstByte) +
                                         (value.swapped ? swappedOrder[static_cast<std::size_t>(i)] : i)}});
            if (value.length > 1 && value.address % 2 != 0)
                warn(map, OddAddressWarning, {v},
                     value.channel + " node " + std::to_string(value.nodeAddress) + " " +
                         std::string(value.commandName) + ": " + std::string(value.field) + " (" +
                         value.byteRange + ") starts at the odd memory address " +
                         std::to_string(value.address) + ": the PLC must read it across registers " +
                         std::to_string(value.firstRegister) + "-" +
                         std::to_string(value.firstRegister + value.registerCount - 1) +
                         " and shift its bytes");
        }
        return bytes;
    }

    // The registers from the bytes in address order (at one address, in value order); a byte
    // used twice is warned about.
    void fillRegisters(RegisterMap& map, const std::vector<std::pair<int, RegisterByteUse>>& bytes) {
        map.registers.reserve(bytes.size());
        // Rows view `uses` as it fills: it is never reallocated.
        map.uses.reserve(bytes.size());
        for (std::size_t at = 0; at < bytes.size();) {
            const int address = bytes[at].first;
            std::size_t end = at;
            while (end < bytes.size() && bytes[end].first == address)
                ++end;
            const int number = registerOf(address);
            if (map.registers.empty() || map.registers.back().number != number)
                map.registers.push_back({number, number * 2, {}, false, {}});
            RegisterMapRow& row = map.registers.back();
            const std::size_t first = map.uses.size();
            for (std::size_t i = at; i < end; ++i)
                map.uses.push_back(bytes[i].second);
            const std::span<const RegisterByteUse> uses(map.uses.data() + first, end - at);
            row.bytes[address == row.highAddress ? 0 : 1] = uses;
            at = end;
            if (uses.size() > 1) {
                row.conflict = true;
                std::vector<std::size_t> values;
                for (const RegisterByteUse& use : uses)
                    values.push_back(use.value);
                warn(map, UsedTwiceWarning, values,
                     "memory " + std::to_string(address) + " (register " + std::to_string(number) +
                         ") is used twice: " + byteUseText(map, uses[0]) + " and " +
                         byteUseText(map, uses[1]),
                     &row);
            }
        }
        map.registers.shrink_to_fit();
    }

    void warnTwoCommandRegisters(RegisterMap& map) {
        for (RegisterMapRow& row : map.registers) {
            if (row.conflict || row.bytes[0].empty() || row.bytes[1].empty())
                continue;
            const RegisterByteUse& high = row.bytes[0].front();
            const RegisterByteUse& low = row.bytes[1].front();
            if (map.values[high.value].command != map.values[low.value].command)
                warn(map, TwoCommandsWarning, {high.value, low.value},
                     "register " + std::to_string(row.number) +
                         " holds data of two commands: " + byteUseText(map, high) + " in its high byte, " +
                         byteUseText(map, low) + " in its low byte",
                     &row);
        }
    }

    // The kinds of warning beyond those of the numbers a gateway cannot hold, each capped on
    // its own.
    static constexpr std::size_t OddAddressWarning = 4; // those below are UnheldNumber::Kind
    static_assert(static_cast<std::size_t>(UnheldNumber::Kind::ChannelParameter) < OddAddressWarning);
    static constexpr std::size_t UsedTwiceWarning = 5;
    static constexpr std::size_t TwoCommandsWarning = 6;

    // A warning, and a mark on each value and register it concerns so that a view can show
    // it in their rows. Beyond the cap of its kind the warning is counted into the kind's
    // "… and N more" line, which the marks then point to.
    void warn(RegisterMap& map, std::size_t kind, const std::vector<std::size_t>& values, std::string text,
              RegisterMapRow* row = nullptr) {
        std::size_t index = map.warnings.size();
        if (cap_.admit(kind)) {
            map.warnings.push_back(std::move(text));
        } else {
            if (moreAt_.size() <= kind)
                moreAt_.resize(kind + 1, std::numeric_limits<std::size_t>::max());
            if (moreAt_[kind] == std::numeric_limits<std::size_t>::max()) {
                moreAt_[kind] = map.warnings.size();
                map.warnings.emplace_back();
            }
            index = moreAt_[kind];
        }
        if (kind < OddAddressWarning &&
            std::find(map.leftOut.begin(), map.leftOut.end(), index) == map.leftOut.end())
            map.leftOut.push_back(index);
        for (const std::size_t value : values) {
            std::vector<std::size_t>& marks = map.values[value].warnings;
            if (marks.empty() || marks.back() != index)
                marks.push_back(index);
        }
        if (row != nullptr)
            row->warnings.push_back(index);
    }

    void addRequest(const MemoryRange& range) {
        if (range.length <= 0)
            return;
        RegisterMapValue& value = values_.emplace_back(base_);
        value.memory = RegisterMapValue::Memory::Send;
        value.field = "Request data";
        value.byteRange = rangeText(0, range.length);
        place(value, range.start, range.length);
        value.dataType = "bytes";
        value.byteOrder = orderName(value.address, value.length, false);
        value.bytes = RegisterMapValue::Bytes::Request;
        fields_.emplace_back();
    }

    // The data bytes of the reply as received, from data byte 0 (the status bytes are not
    // kept in Basic), cut at the received length.
    void addBasicReply(const MemoryRange& range) {
        const int length = lengthThatFits(range.start, range.length);
        if (length <= 0)
            return;
        const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
        const int number = base_.commandNumber;
        const auto addPart = [&](std::string_view field, std::string byteRange, int dataStart, int partLength,
                                 std::string_view dataType, std::optional<FieldRef> ref) {
            RegisterMapValue& value = values_.emplace_back(base_);
            value.field = field;
            value.byteRange = std::move(byteRange);
            place(value, range.start + dataStart, partLength);
            value.dataType = dataType;
            value.byteOrder = orderName(value.address, partLength, false);
            value.firstByte = dataStart;
            fields_.push_back(ref);
        };
        int covered = 0;
        for (int i = 0; i < catalogue.fieldCount(number); ++i) {
            const HartFieldInfo& field = catalogue.fieldAt(number, i);
            if (field.startByte >= length)
                break;
            const int partLength = std::min(field.length, length - field.startByte);
            addPart(field.description,
                    partLength == field.length ? std::string(field.rangeText)
                                               : rangeText(field.startByte, partLength),
                    field.startByte, partLength, dataTypeOf(number, field, partLength), FieldRef::field(i));
            covered = std::max(covered, field.startByte + partLength);
        }
        if (covered < length)
            addPart("Response data", rangeText(covered, length - covered), covered, length - covered, "bytes",
                    std::nullopt);
    }

    void addSegment(const COrlaCommand& command, std::size_t index, const MemoryRange& range, int offset) {
        const COrlaItem* record = command.segmentRecord(index);
        if (range.length <= 0)
            return;
        const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
        const int number = base_.commandNumber;
        RegisterMapValue& value = values_.emplace_back(base_);
        place(value, range.start, range.length);
        // Register swap exchanges the two registers of a 4-byte value: a big-endian float
        // ABCD reaches the PLC as CDAB, the word order most PLCs read floats in.
        value.swapped = record->segmentSwap() && value.length == 4;
        std::optional<FieldRef> ref;
        if (offset == StatusEntryStartByte) {
            ref = FieldRef::status();
            value.field = CommandStatusLabel;
            value.byteRange = std::string(CommandStatusLabel);
            value.dataType = range.length == StatusEntryLength ? "command status" : "bytes";
            value.bytes = RegisterMapValue::Bytes::Status;
        } else {
            ref = catalogue.findFieldByStart(number, offset);
            const HartFieldInfo* field = ref && !ref->isStatus() ? &catalogue.entry(number, *ref) : nullptr;
            value.field = field ? field->description : std::string_view("Response data");
            value.byteRange = field && field->length == range.length ? std::string(field->rangeText)
                                                                     : rangeText(offset, range.length);
            value.dataType = field ? dataTypeOf(number, *field, range.length) : std::string_view("bytes");
            value.firstByte = offset;
            if (!field)
                ref.reset();
        }
        value.byteOrder = orderName(value.address, value.length, value.swapped);
        fields_.push_back(ref);
    }

    // A float's unit code is the one-byte units field just before it in the reply; the loop
    // current is in milliamperes and the percent of range in percent whatever the units.
    void linkUnits() {
        const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
        for (std::size_t v = first_; v < values_.size(); ++v) {
            RegisterMapValue& value = values_[v];
            const std::optional<FieldRef>& field = fields_[v];
            if (value.dataType == "IEEE 754 float" && contains(value.field, "Loop Current")) {
                value.unit = "mA";
                continue;
            }
            if (value.dataType == "IEEE 754 float" && contains(value.field, "Percent of Range")) {
                value.unit = "%";
                continue;
            }
            if (value.dataType != "IEEE 754 float" || !field || field->index < 1)
                continue;
            const int unitIndex = field->index - 1;
            if (!isUnitCode(catalogue.fieldAt(value.commandNumber, unitIndex)))
                continue;
            for (std::size_t u = first_; u < values_.size(); ++u) {
                const RegisterMapValue& unit = values_[u];
                if (unit.memory != RegisterMapValue::Memory::Receive || !fields_[u] ||
                    fields_[u]->index != unitIndex || unit.length != 1)
                    continue;
                value.unit = "unit code at memory " + std::to_string(unit.address) + " (register " +
                             std::to_string(unit.firstRegister) +
                             (unit.address % 2 == 0 ? " high byte)" : " low byte)");
                value.unitValue = static_cast<int>(u);
                break;
            }
        }
    }

    RegisterMapValue base_;
    std::vector<std::string> owners_;
    std::size_t first_ = 0;
    std::vector<RegisterMapValue> values_;
    // The catalogue field of each value, when it is one.
    std::vector<std::optional<FieldRef>> fields_;
    // The numbers the gateway cannot hold: their kind and warning.
    std::vector<std::pair<std::size_t, std::string>> unheld_;
    WarningCap cap_;
    // Per kind, the index of its "… and N more" warning once the cap is reached.
    std::vector<std::size_t> moreAt_;
    // Titles of commands the catalogue has none for.
    std::deque<std::string> texts_;
};

} // namespace

std::string byteUseText(const RegisterMap& map, const RegisterByteUse& use) {
    const RegisterMapValue& value = map.values.at(use.value);
    const char* kind = value.bytes == RegisterMapValue::Bytes::Request  ? " request byte "
                       : value.bytes == RegisterMapValue::Bytes::Status ? " status byte "
                                                                        : " data byte ";
    return map.owners.at(value.owner) + kind + std::to_string(use.byte);
}

std::string byteOrderName(int address, const std::vector<int>& order) {
    return orderName(address, order.data(), static_cast<int>(order.size()));
}

RegisterMap buildRegisterMap(const CProductTarn& product) {
    Builder builder;
    // Room for every value at once: the largest project has some twenty thousand.
    std::size_t expected = 0;
    forEachMappedCommand(product, [&](const CHartbus&, const COrlaNode&, const COrlaCommand& command) {
        expected += 2 + static_cast<std::size_t>(command.isAdvanced()
                                                     ? command.segmentCount()
                                                     : HartCommandCatalogue::instance().fieldCount(
                                                           static_cast<int>(command.commandNumber())));
    });
    builder.reserve(expected);
    forEachMappedCommand(product,
                         [&](const CHartbus& channel, const COrlaNode& node, const COrlaCommand& command) {
                             builder.addCommand(channel, node, command);
                         });
    RegisterMap map = builder.finish();
    for (std::string& warning : receiveLengthWarnings(product))
        map.warnings.push_back(std::move(warning));
    return map;
}

} // namespace korvan
