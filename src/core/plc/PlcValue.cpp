/*
 * Turns a value's bytes in the PLC image into text and a number by its data type, and turns a
 * typed entry back into image bytes. `valueByteOrder` gives the permutation from the byte order
 * letters. `valueBytes` reads the image into value order and `toMemoryOrder` reverses it, so
 * decoding and encoding share one mapping. `decodePlcValue` chooses its decoder by data type and
 * byte count, and falls back to hexadecimal. `entriesFor` lists the entry forms a value accepts,
 * and `encodePlcEntry` checks and encodes one. `plcTagName` builds a value's display name.
 */
#include "plc/PlcValue.h"

#include "base/HexByteText.h"
#include "base/Ieee754.h"
#include "base/NumberText.h"
#include "base/PackedAscii.h"
#include "hart/CodeTexts.h"
#include "hart/CommandIoEditing.h"
#include "hart/ResponseTexts.h"
#include "mapping/RegisterMap.h"
#include "model/COrlaNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace korvan {
namespace {

std::string trimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The library answers "(null)" for a code it has no name for: that shows as no unit.
std::string unitName(int code, CodeTexts* codes) {
    // Without a code table the unit is empty.
    std::string name = codes ? trimmedRight(codes->unitText(code)) : std::string();
    return name == "(null)" ? std::string() : name;
}

// Memory order from value order: memory byte i goes to value byte order[i].
std::vector<std::uint8_t> toMemoryOrder(const RegisterMapValue& value, std::span<const std::uint8_t> bytes) {
    // The inverse of `valueBytes`: with order {3,2,1,0}, image byte 0 takes value byte 3.
    const std::vector<int> order = valueByteOrder(value);
    std::vector<std::uint8_t> memory(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        memory[i] = bytes[static_cast<std::size_t>(order[i])];
    return memory;
}

} // namespace

// Letters A to Z give positions 0 to 25, and other characters are skipped, so "AB-CD" gives
// {0,1,2,3}. With length 3, "AAB" sorts to 0,0,1, is not a permutation, and becomes 0,1,2. A
// negative length gives no bytes.
std::vector<int> valueByteOrder(const RegisterMapValue& value) {
    std::vector<int> order;
    for (const char c : value.byteOrder)
        if (c >= 'A' && c <= 'Z')
            order.push_back(c - 'A');
    // Anything but each of the value's bytes once keeps them in order.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool permutation = static_cast<int>(order.size()) == value.length;
    for (std::size_t i = 0; permutation && i < sorted.size(); ++i)
        permutation = sorted[i] == static_cast<int>(i);
    if (!permutation) {
        order.assign(static_cast<std::size_t>(std::max(value.length, 0)), 0);
        std::iota(order.begin(), order.end(), 0);
    }
    return order;
}

std::vector<std::uint8_t> valueBytes(const RegisterMapValue& value, std::span<const std::uint8_t> memory) {
    const std::vector<int> order = valueByteOrder(value);
    std::vector<std::uint8_t> bytes(order.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Image byte address+i lands at value position order[i]; bytes beyond the image, or any
        // byte when the address is negative, stay 0.
        const auto address = static_cast<std::size_t>(value.address) + i;
        if (value.address >= 0 && address < memory.size())
            bytes[static_cast<std::size_t>(order[i])] = memory[address];
    }
    return bytes;
}

DecodedPlcValue decodePlcValue(const RegisterMap& map, std::size_t index,
                               std::span<const std::uint8_t> memory, CodeTexts* codes) {
    const RegisterMapValue& value = map.values.at(index);
    const std::vector<std::uint8_t> bytes = valueBytes(value, memory);
    DecodedPlcValue decoded;
    const std::string_view type = value.dataType;
    // Each branch also needs its byte count: a float with two bytes is shown as hex. A non-finite
    // float gets text but no number.
    if (type == "IEEE 754 float" && bytes.size() == 4) {
        const float number = floatFromBytes(bytes);
        decoded.text = shortFloatText(number);
        if (std::isfinite(number))
            decoded.number = number;
        // `unitValue` indexes another value of the map, whose first byte is read as the unit code.
        if (value.unitValue >= 0 && static_cast<std::size_t>(value.unitValue) < map.values.size()) {
            const auto unit = valueBytes(map.values[static_cast<std::size_t>(value.unitValue)], memory);
            if (!unit.empty())
                decoded.unit = unitName(unit[0], codes);
        }
    } else if (type == "unit code" && bytes.size() == 1) {
        const std::string name = unitName(bytes[0], codes);
        decoded.text = std::to_string(bytes[0]);
        decoded.number = bytes[0];
        decoded.unit = name;
    } else if (type == "packed ASCII text") {
        decoded.text = trimmedRight(unpackAscii(bytes));
    } else if (type == "date" && bytes.size() == 3) {
        char text[16];
        // Prints the first and second bytes, then the year as FirstDateYear plus the third byte.
        std::snprintf(text, sizeof text, "%2.2d-%2.2d-%4.4d", bytes[0], bytes[1], FirstDateYear + bytes[2]);
        decoded.text = text;
    } else if (type == "command status" && bytes.size() == 2) {
        decoded.text =
            std::string(communicationStatusText(bytes[0])) + ", " + std::string(responseCodeText(bytes[1]));
    } else if (startsWith(type, "unsigned integer") && !bytes.empty() && bytes.size() <= 4) {
        // The bytes are read high byte first: 01 02 gives 258. At most four bytes keep the result
        // inside 32 bits.
        std::uint32_t number = 0;
        for (const std::uint8_t byte : bytes)
            number = (number << 8) | byte;
        decoded.text = std::to_string(number);
        decoded.number = number;
    } else {
        decoded.text = hexByteText(bytes);
    }
    return decoded;
}

// Hex is always offered, and offered last. "bytes" of length 4 offers float, unsigned and hex;
// "bytes" of length 3 offers unsigned, packed ASCII and hex.
std::vector<PlcEntry> entriesFor(const RegisterMapValue& value) {
    std::vector<PlcEntry> entries;
    const std::string_view type = value.dataType;
    if (value.length == 4 && (type == "IEEE 754 float" || type == "bytes"))
        entries.push_back(PlcEntry::Float);
    if (value.length <= 4 && (type == "unit code" || startsWith(type, "unsigned integer") || type == "bytes"))
        entries.push_back(PlcEntry::Unsigned);
    if (type == "packed ASCII text" || (type == "bytes" && value.length % 3 == 0))
        entries.push_back(PlcEntry::PackedAscii);
    entries.push_back(PlcEntry::Hex);
    return entries;
}

std::string_view entryName(PlcEntry entry) {
    switch (entry) {
    case PlcEntry::Float:
        return "float";
    case PlcEntry::Unsigned:
        return "unsigned integer";
    case PlcEntry::PackedAscii:
        return "packed ASCII";
    case PlcEntry::Hex:
        return "hexadecimal bytes";
    }
    return "";
}

namespace {

using EntryBytes = std::optional<std::vector<std::uint8_t>>;

EntryBytes encodeFloat(std::size_t length, const std::string& typed, std::string& problem) {
    if (length != 4) {
        problem = "a float needs four bytes; this value has " + std::to_string(length);
        return std::nullopt;
    }
    const std::optional<float> number = parseFloatNumber(typed);
    if (!number) {
        problem = "'" + typed + "' is not a number";
        return std::nullopt;
    }
    const auto pattern = floatToBytes(*number);
    return std::vector<std::uint8_t>(pattern.begin(), pattern.end());
}

EntryBytes encodeUnsigned(std::size_t length, const std::string& typed, std::string& problem) {
    // Ten digits at most keeps `strtoull` in range. The fit test then refuses 70000 for two bytes,
    // because 70000 >> 16 is 1. It is skipped from eight bytes on, where the shift would reach 64
    // bits. 258 in two bytes becomes 01 02.
    if (typed.empty() || typed.find_first_not_of("0123456789") != std::string::npos || typed.size() > 10) {
        problem = "'" + typed + "' is not a whole number of digits";
        return std::nullopt;
    }
    const unsigned long long number = std::strtoull(typed.c_str(), nullptr, 10);
    if (length < 8 && number >> (8 * length) != 0) {
        problem = typed + " does not fit in " + std::to_string(length) + (length == 1 ? " byte" : " bytes");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<std::uint8_t>(number >> (8 * (length - 1 - i))));
    return bytes;
}

EntryBytes encodePackedAscii(std::size_t length, const std::string& typed, std::string& problem) {
    // Packed ASCII holds four characters in three bytes, so six bytes take eight characters; the
    // text is upper-cased before packing.
    if (typed.size() > length * 4 / 3) {
        problem = "at most " + std::to_string(length * 4 / 3) + " characters fit in " +
                  std::to_string(length) + " bytes";
        return std::nullopt;
    }
    auto packed = packAsciiFixed(upperCased(typed), length * 4 / 3);
    if (!packed || packed->size() != length) {
        problem = "'" + typed + "' holds a character packed ASCII cannot carry";
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(packed->begin(), packed->end());
}

EntryBytes encodeHex(std::size_t length, const std::string& typed, std::string& problem) {
    auto parsed = parseHexByteText(typed);
    // The parse must give exactly the value's length in bytes.
    if (!parsed || parsed->size() != length) {
        problem = "give " + std::to_string(length) + " bytes as hexadecimal pairs separated by one space";
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(parsed->begin(), parsed->end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodePlcEntry(const RegisterMapValue& value, PlcEntry entry,
                                                        std::string_view text, std::string& problem) {
    // A negative length counts as zero bytes.
    const auto length = static_cast<std::size_t>(std::max(value.length, 0));
    const std::string typed(text);
    EntryBytes bytes;
    switch (entry) {
    case PlcEntry::Float:
        bytes = encodeFloat(length, typed, problem);
        break;
    case PlcEntry::Unsigned:
        bytes = encodeUnsigned(length, typed, problem);
        break;
    case PlcEntry::PackedAscii:
        bytes = encodePackedAscii(length, typed, problem);
        break;
    case PlcEntry::Hex:
        bytes = encodeHex(length, typed, problem);
        break;
    }
    if (!bytes)
        return std::nullopt;
    // Entries are encoded in value order and then permuted into image order, mirroring
    // `valueBytes`.
    return toMemoryOrder(value, *bytes);
}

std::string plcTagName(const RegisterMapValue& value) {
    // Send data is named "Request data" rather than by its field.
    const std::string field = value.memory == RegisterMapValue::Memory::Send ? std::string("Request data")
                                                                             : std::string(value.field);
    // A node that knows its device's tag is named by it; the command number is added only
    // where the device has several commands.
    if (value.node != nullptr && !value.node->deviceTag().empty())
        return value.node->deviceTag() + " " +
               (value.node->commandCount() > 1 ? "C" + std::to_string(value.commandNumber) + " "
                                               : std::string()) +
               field;
    // Without a device tag the name is the channel, "N" and the node address, "C" and the command
    // number, then the field.
    return value.channel + " N" + std::to_string(value.nodeAddress) + " C" +
           std::to_string(value.commandNumber) + " " +
           (value.memory == RegisterMapValue::Memory::Send ? std::string("Request data")
                                                           : std::string(value.field));
}

} // namespace korvan
