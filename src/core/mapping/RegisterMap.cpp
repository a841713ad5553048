#include "mapping/RegisterMap.h"

#include "base/Decimal.h"
#include "hart/HartCommandCatalogue.h"
#include "link/DownloadRanges.h"
#include "mapping/MappingCollector.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>

namespace korvan {
namespace {

// Where each byte of one value came from, so that the raw view can name it.
struct PendingValue {
    RegisterMapValue value;
    std::vector<std::string> byteTexts;
    std::optional<FieldRef> field;
    int segment = -1;
};

std::string commandTitle(const COrlaCommand& command) {
    const std::string_view description =
        HartCommandCatalogue::instance().commandDescription(static_cast<int>(command.commandNumber()));
    std::string title(description.substr(0, description.find('\r')));
    while (!title.empty() && (title.back() == ':' || title.back() == ' '))
        title.pop_back();
    return title.empty() ? command.commandName() : title;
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

std::string dataTypeOf(int command, const HartFieldInfo& field, int length) {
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
    if (field.length <= 4)
        return "unsigned integer of " + std::to_string(field.length) +
               (field.length == 1 ? " byte" : " bytes");
    return "bytes";
}

std::string rangeText(int first, int length) {
    return length == 1 ? std::to_string(first)
                       : std::to_string(first) + "-" + std::to_string(first + length - 1);
}

std::vector<int> inOrder(int length) {
    std::vector<int> order(static_cast<std::size_t>(std::max(length, 0)));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

void place(RegisterMapValue& value, int address, int length) {
    value.address = address;
    value.length = length;
    value.firstRegister = address >= 0 ? address / 2 : (address - 1) / 2;
    value.registerCount = length > 0 ? (address + length - 1) / 2 - value.firstRegister + 1 : 0;
}

class Builder {
public:
    void addCommand(const CHartbus& channel, const COrlaNode& node, const COrlaCommand& command) {
        MappingLists lists;
        collectCommandMapping(command, lists);
        if (lists.send.empty())
            return; // a command missing a mapping item is left out, as the conflict check does
        base_.command = &command;
        base_.channel = channel.busName();
        base_.nodeAddress = node.address();
        base_.commandNumber = static_cast<int>(command.commandNumber());
        base_.commandName = commandTitle(command);
        owner_ = channel.busName() + " " + node.nodeName() + " " + command.commandName();
        first_ = pending_.size();
        addRequest(lists.send.front());
        if (!command.isAdvanced()) {
            addBasicReply(lists.receive.front());
        } else {
            for (std::size_t i = 0; i < lists.receive.size(); ++i)
                addSegment(command, i, lists.receive[i]);
        }
        linkUnits();
    }

    RegisterMap finish() {
        RegisterMap map;
        std::map<int, std::vector<RegisterByteUse>> bytes;
        for (std::size_t v = 0; v < pending_.size(); ++v) {
            const RegisterMapValue& value = pending_[v].value;
            for (int i = 0; i < value.length; ++i)
                bytes[value.address + i].push_back({v, pending_[v].byteTexts[static_cast<std::size_t>(i)]});
            if (value.length > 1 && value.address % 2 != 0)
                map.warnings.push_back(
                    value.channel + " node " + std::to_string(value.nodeAddress) + " " + value.commandName +
                    ": " + value.field + " (" + value.byteRange + ") starts at the odd memory address " +
                    std::to_string(value.address) + ": the PLC must read it across registers " +
                    std::to_string(value.firstRegister) + "-" +
                    std::to_string(value.firstRegister + value.registerCount - 1) + " and shift its bytes");
            map.values.push_back(value);
        }
        map.warnings.insert(map.warnings.end(), carried_.begin(), carried_.end());
        for (const auto& [address, uses] : bytes) {
            const int number = address >= 0 ? address / 2 : (address - 1) / 2;
            if (map.registers.empty() || map.registers.back().number != number)
                map.registers.push_back({number, number * 2, {}, false});
            RegisterMapRow& row = map.registers.back();
            row.bytes[address == row.highAddress ? 0 : 1] = uses;
            if (uses.size() > 1) {
                row.conflict = true;
                map.warnings.push_back("memory " + std::to_string(address) + " (register " +
                                       std::to_string(number) + ") is used twice: " + uses[0].text + " and " +
                                       uses[1].text);
            }
        }
        for (const RegisterMapRow& row : map.registers) {
            if (row.conflict || row.bytes[0].empty() || row.bytes[1].empty())
                continue;
            const RegisterMapValue& high = pending_[row.bytes[0].front().value].value;
            const RegisterMapValue& low = pending_[row.bytes[1].front().value].value;
            if (high.command != low.command)
                map.warnings.push_back("register " + std::to_string(row.number) +
                                       " holds data of two commands: " + row.bytes[0].front().text +
                                       " in its high byte, " + row.bytes[1].front().text +
                                       " in its low byte");
        }
        return map;
    }

private:
    void push(RegisterMapValue value, std::vector<std::string> texts, std::optional<FieldRef> field = {},
              int segment = -1) {
        pending_.push_back({std::move(value), std::move(texts), field, segment});
    }

    void addRequest(const MemoryRange& range) {
        if (range.length <= 0)
            return;
        RegisterMapValue value = base_;
        value.memory = RegisterMapValue::Memory::Send;
        value.field = "Request data";
        value.byteRange = rangeText(0, range.length);
        place(value, range.start, range.length);
        value.dataType = "bytes";
        value.byteOrder = byteOrderName(range.start, inOrder(range.length));
        std::vector<std::string> texts;
        for (int i = 0; i < range.length; ++i)
            texts.push_back(owner_ + " request byte " + std::to_string(i));
        push(std::move(value), std::move(texts));
    }

    // The data bytes of the reply as received, from data byte 0 (the status bytes are not
    // kept in Basic), cut at the received length.
    void addBasicReply(const MemoryRange& range) {
        const int length = range.length;
        if (length <= 0)
            return;
        const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
        const int number = base_.commandNumber;
        const auto addPart = [&](std::string field, std::string byteRange, int dataStart, int partLength,
                                 std::string dataType, std::optional<FieldRef> ref) {
            RegisterMapValue value = base_;
            value.field = std::move(field);
            value.byteRange = std::move(byteRange);
            place(value, range.start + dataStart, partLength);
            value.dataType = std::move(dataType);
            value.byteOrder = byteOrderName(value.address, inOrder(partLength));
            std::vector<std::string> texts;
            for (int i = 0; i < partLength; ++i)
                texts.push_back(owner_ + " data byte " + std::to_string(dataStart + i));
            push(std::move(value), std::move(texts), ref);
        };
        int covered = 0;
        for (int i = 0; i < catalogue.fieldCount(number); ++i) {
            const HartFieldInfo& field = catalogue.fieldAt(number, i);
            if (field.startByte >= length)
                break;
            const int partLength = std::min(field.length, length - field.startByte);
            addPart(std::string(field.description),
                    partLength == field.length ? std::string(field.rangeText)
                                               : rangeText(field.startByte, partLength),
                    field.startByte, partLength, dataTypeOf(number, field, partLength), FieldRef::field(i));
            covered = std::max(covered, field.startByte + partLength);
        }
        if (covered < length)
            addPart("Response data", rangeText(covered, length - covered), covered, length - covered, "bytes",
                    std::nullopt);
    }

    void addSegment(const COrlaCommand& command, std::size_t index, const MemoryRange& range) {
        const COrlaItem* record = command.segmentRecord(index);
        const int offset = decimalValue(record->segmentOffset());
        const int segment = static_cast<int>(index) + 1;
        if (offset < 0 || offset > LastSegmentOffset)
            carried_.push_back(owner_ + " segment " + std::to_string(segment) + " starts at response byte " +
                               std::to_string(offset) + ", which the download cannot carry (at most " +
                               std::to_string(LastSegmentOffset) + ")");
        if (range.length <= 0)
            return;
        const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
        const int number = base_.commandNumber;
        RegisterMapValue value = base_;
        place(value, range.start, range.length);
        std::vector<int> order = inOrder(range.length);
        // Register swap exchanges the two registers of a 4-byte value: a big-endian float
        // ABCD reaches the PLC as CDAB, the word order most PLCs read floats in.
        if (record->segmentSwap() && range.length == 4)
            order = {2, 3, 0, 1};
        std::vector<std::string> texts;
        std::optional<FieldRef> ref;
        if (offset == StatusEntryStartByte) {
            ref = FieldRef::status();
            value.field = std::string(CommandStatusLabel);
            value.byteRange = std::string(CommandStatusLabel);
            value.dataType = range.length == StatusEntryLength ? "command status" : "bytes";
            for (int i = 0; i < range.length; ++i)
                texts.push_back(owner_ + " status byte " +
                                std::to_string(order[static_cast<std::size_t>(i)]));
        } else {
            ref = catalogue.findFieldByStart(number, offset);
            const HartFieldInfo* field = ref && !ref->isStatus() ? &catalogue.entry(number, *ref) : nullptr;
            value.field = field ? std::string(field->description) : "Response data";
            value.byteRange = field && field->length == range.length ? std::string(field->rangeText)
                                                                     : rangeText(offset, range.length);
            value.dataType = field ? dataTypeOf(number, *field, range.length) : "bytes";
            for (int i = 0; i < range.length; ++i)
                texts.push_back(owner_ + " data byte " +
                                std::to_string(offset + order[static_cast<std::size_t>(i)]));
            if (!field)
                ref.reset();
        }
        value.byteOrder = byteOrderName(range.start, order);
        push(std::move(value), std::move(texts), ref, segment);
    }

    // A float's unit code is the one-byte units field just before it in the reply.
    void linkUnits() {
        const HartCommandCatalogue& catalogue = HartCommandCatalogue::instance();
        for (std::size_t v = first_; v < pending_.size(); ++v) {
            PendingValue& value = pending_[v];
            if (value.value.dataType != "IEEE 754 float" || !value.field || value.field->index < 1)
                continue;
            const int unitIndex = value.field->index - 1;
            if (!isUnitCode(catalogue.fieldAt(value.value.commandNumber, unitIndex)))
                continue;
            for (std::size_t u = first_; u < pending_.size(); ++u) {
                const PendingValue& unit = pending_[u];
                if (unit.value.memory != RegisterMapValue::Memory::Receive || !unit.field ||
                    unit.field->index != unitIndex || unit.value.length != 1)
                    continue;
                value.value.unit = "unit code at memory " + std::to_string(unit.value.address) +
                                   " (register " + std::to_string(unit.value.firstRegister) +
                                   (unit.value.address % 2 == 0 ? " high byte)" : " low byte)");
                value.value.unitValue = static_cast<int>(u);
                break;
            }
        }
    }

    RegisterMapValue base_;
    std::string owner_;
    std::size_t first_ = 0;
    std::vector<PendingValue> pending_;
    std::vector<std::string> carried_;
};

} // namespace

std::string byteOrderName(int address, const std::vector<int>& order) {
    const int length = static_cast<int>(order.size());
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
        name += static_cast<char>('A' + order[static_cast<std::size_t>(i)]);
    }
    if ((odd ? length + 1 : length) % 2 != 0)
        name += '-';
    return name;
}

RegisterMap buildRegisterMap(const CProductTarn& product) {
    Builder builder;
    forEachMappedCommand(product, [&](const CHartbus& channel, const COrlaNode& node, const COrlaCommand& command) {
        builder.addCommand(channel, node, command);
    });
    return builder.finish();
}

} // namespace korvan
