#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvan {

class COrlaCommand;
class CProductTarn;

// One value as a PLC or SCADA tag database imports it: a catalogue field (or the command
// status bytes, or a command's request data) where the gateway keeps it, and how its bytes
// sit in the Modbus registers.
struct RegisterMapValue {
    enum class Memory { Receive, Send };
    Memory memory = Memory::Receive;
    const COrlaCommand* command = nullptr;
    std::string channel;
    std::uint32_t nodeAddress = 0;
    int commandNumber = 0;
    std::string commandName;
    std::string field;
    std::string byteRange;
    int address = 0;
    int length = 0;
    int firstRegister = 0;
    int registerCount = 0;
    std::string dataType;
    std::string byteOrder;
    // Where the unit code of a float of the same reply lands, when it is mapped too.
    std::string unit;
    // That unit code's value, an index into RegisterMap::values; -1 when it is not mapped.
    int unitValue = -1;
};

// One memory byte's use: which byte of which command's reply or request it holds.
struct RegisterByteUse {
    std::size_t value = 0; // index into RegisterMap::values
    std::string text;
};

// One Modbus register as the gateway exposes it: the even memory byte is its high byte.
struct RegisterMapRow {
    int number = 0;
    int highAddress = 0;
    std::array<std::vector<RegisterByteUse>, 2> bytes; // high, low
    bool conflict = false;
};

struct RegisterMap {
    std::vector<RegisterMapValue> values;
    // Used registers only, in register order.
    std::vector<RegisterMapRow> registers;
    std::vector<std::string> warnings;
};

// The Modbus side of the project: every command of every HART channel's current network mode,
// the ranges taken as the mapping collection takes them. Reading it changes nothing.
[[nodiscard]] RegisterMap buildRegisterMap(const CProductTarn& product);

// "ABCD", "CDAB", "-A BC D-": the value's bytes A, B, ... as they sit in the registers, a
// register boundary between each pair; "-" is a byte of the register that is not the value's.
// `order[i]` is the value byte that memory byte i holds.
[[nodiscard]] std::string byteOrderName(int address, const std::vector<int>& order);

} // namespace korvan
