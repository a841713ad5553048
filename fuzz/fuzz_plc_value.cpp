// The Modbus View's values: decoding a value from the registers and encoding a typed entry for
// a write. Byte 0 the number of values (1-8); per value a type byte, a length byte, an address
// word (signed: outside the memory too), an order byte (bit 0 the register swap of a 4-byte
// value, bit 1 a byte order written by the input, then as a slice), a unit value byte (signed)
// and a slice with the text typed; the rest is the memory image. The decoding runs under a
// locale with a decimal comma where the system has one. Besides the sanitizers' findings it
// fails when a decoded float is not read back by the entry's own reader, when a number shows
// a comma, when an entry offered for a value is taken but gives other than the value's bytes,
// when a refusal gives no reason, and when a float or hexadecimal entry written into the
// memory does not decode as it was typed.
#include "base/HexByteText.h"
#include "base/Ieee754.h"
#include "base/NumberText.h"
#include "mapping/RegisterMap.h"
#include "plc/PlcValue.h"
#include "support/Failure.h"
#include "support/FuzzInput.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace korvan::fuzz {
namespace {

constexpr std::array<std::string_view, 7> types{"IEEE 754 float", "unit code",      "packed ASCII text",
                                                "date",           "command status", "unsigned integer",
                                                "bytes"};

void useCommaLocale() {
    static const bool once = [] {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name) != nullptr)
                return true;
        return false;
    }();
    (void)once;
}

RegisterMapValue valueFrom(FuzzInput& input) {
    RegisterMapValue value;
    value.dataType = types[input.byte() % types.size()];
    value.length = input.byte() % 40;
    value.address = static_cast<std::int16_t>(input.word());
    const std::uint8_t order = input.byte();
    value.swapped = (order & 1) != 0 && value.length == 4;
    if ((order & 2) != 0) {
        value.byteOrder = std::string(input.text());
    } else {
        std::vector<int> bytes(static_cast<std::size_t>(value.length));
        std::iota(bytes.begin(), bytes.end(), 0);
        if (value.swapped)
            bytes = {2, 3, 0, 1};
        value.byteOrder = byteOrderName(value.address, bytes);
    }
    value.unitValue = static_cast<std::int8_t>(input.byte());
    value.firstRegister = value.address / 2;
    value.registerCount = (value.length + 1) / 2;
    return value;
}

// Writes value bytes (in memory order) where the value lies, as a write puts them.
std::vector<std::uint8_t> written(const RegisterMapValue& value, std::vector<std::uint8_t> memory,
                                  const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto address = static_cast<long>(value.address) + static_cast<long>(i);
        if (address >= 0 && static_cast<std::size_t>(address) < memory.size())
            memory[static_cast<std::size_t>(address)] = bytes[i];
    }
    return memory;
}

bool inMemory(const RegisterMapValue& value) {
    return value.address >= 0 && value.address + value.length <= PlcMemorySize;
}

void checkValues(FuzzInput& input) {
    useCommaLocale();
    RegisterMap map;
    const int count = 1 + input.byte() % 8;
    std::vector<std::string> typed;
    for (int i = 0; i < count; ++i) {
        map.values.push_back(valueFrom(input));
        typed.emplace_back(input.text());
    }
    std::vector<std::uint8_t> memory(PlcMemorySize, 0);
    const auto rest = input.rest();
    std::copy_n(rest.begin(), std::min(rest.size(), memory.size()), memory.begin());

    for (std::size_t i = 0; i < map.values.size(); ++i) {
        const RegisterMapValue& value = map.values[i];
        const DecodedPlcValue decoded = decodePlcValue(map, i, memory, nullptr);
        expect(valueBytes(value, memory).size() == static_cast<std::size_t>(std::max(value.length, 0)),
               "a value has its length in bytes");
        if (value.dataType == "IEEE 754 float" && value.length == 4) {
            expect(decoded.text.find(',') == std::string::npos, "a float shows a point, never a comma");
            expect(decoded.number.has_value() == parseFloatNumber(decoded.text).has_value(),
                   "a decoded float reads back as a number exactly when it is one");
        }
        for (const PlcEntry entry : entriesFor(value)) {
            std::string problem;
            const auto bytes = encodePlcEntry(value, entry, typed[i], problem);
            if (!bytes) {
                expect(!problem.empty(), "a refused entry says why");
                continue;
            }
            expect(bytes->size() == static_cast<std::size_t>(std::max(value.length, 0)),
                   "an entry gives the value's bytes");
            if (!inMemory(value))
                continue;
            const std::vector<std::uint8_t> after = written(value, memory, *bytes);
            const DecodedPlcValue back = decodePlcValue(map, i, after, nullptr);
            if (entry == PlcEntry::Float && value.dataType == "IEEE 754 float") {
                const std::optional<float> number = parseFloatNumber(typed[i]);
                expect(number.has_value(), "a float entry taken is a number");
                expect(back.number.has_value() && static_cast<float>(*back.number) == *number,
                       "a float written decodes as the number typed");
            }
            if (entry == PlcEntry::Hex && value.dataType == "bytes" && value.length > 0)
                expect(back.text == hexByteText(*parseHexByteText(typed[i])),
                       "hexadecimal bytes written decode as typed");
        }
    }
}

} // namespace
} // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::fuzz::FuzzInput input(data, size);
    korvan::fuzz::checkValues(input);
    return 0;
}
