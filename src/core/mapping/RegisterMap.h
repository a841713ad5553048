#pragma once

#include "model/ModelForward.h"

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// One value as a PLC or SCADA tag database imports it: a catalogue field (or the command
// status bytes, or a command's request data) where the gateway keeps it, and how its bytes
// sit in the Modbus registers.
//
// The largest project has some twenty thousand values, and the map is rebuilt at every edit:
// the texts every value of a command shares, and the catalogue's own, are views (into the
// catalogue, which lives for the run, fixed texts, or the map's `texts`) rather than copies.
struct RegisterMapValue {
    enum class Memory { Receive, Send };
    Memory memory = Memory::Receive;
    const CHartbus* bus = nullptr;
    const COrlaNode* node = nullptr;
    const COrlaCommand* command = nullptr;
    std::string channel;
    std::uint32_t nodeAddress = 0;
    int commandNumber = 0;
    std::string_view commandName;
    std::string_view field;
    std::string byteRange;
    int address = 0;
    int length = 0;
    int firstRegister = 0;
    int registerCount = 0;
    std::string_view dataType;
    std::string byteOrder;
    // Where the unit code of a float of the same reply lands, when it is mapped too.
    std::string unit;
    // The warnings that concern this value, as indices into RegisterMap::warnings.
    std::vector<std::size_t> warnings;
    // How the raw view names the value's bytes: the command (an index into
    // RegisterMap::owners), what its bytes are numbered in, the number of the value's first
    // byte, and whether a register swap lands them as C D A B.
    enum class Bytes { Request, Data, Status };
    Bytes bytes = Bytes::Data;
    std::size_t owner = 0;
    int firstByte = 0;
    bool swapped = false;
    // That unit code's value, an index into RegisterMap::values; -1 when it is not mapped.
    int unitValue = -1;
};

// One memory byte's use: which byte of which command's reply or request it holds.
struct RegisterByteUse {
    std::size_t value = 0; // index into RegisterMap::values
    std::int64_t byte = 0; // the reply data, status or request byte it holds
};

// One Modbus register as the gateway exposes it: the even memory byte is its high byte.
struct RegisterMapRow {
    int number = 0;
    int highAddress = 0;
    std::array<std::span<const RegisterByteUse>, 2> bytes; // high, low; in RegisterMap::uses
    bool conflict = false;
    // The warnings that concern this register, as indices into RegisterMap::warnings.
    std::vector<std::size_t> warnings;
};

// Moved, never copied: its rows and values view its own storage.
struct RegisterMap {
    RegisterMap() = default;
    RegisterMap(RegisterMap&&) = default;
    RegisterMap& operator=(RegisterMap&&) = default;
    RegisterMap(const RegisterMap&) = delete;
    RegisterMap& operator=(const RegisterMap&) = delete;
    ~RegisterMap() = default;

    std::vector<RegisterMapValue> values;
    // Used registers only, in register order.
    std::vector<RegisterMapRow> registers;
    std::vector<std::string> warnings;
    // Of those, the ones that name a number the gateway cannot hold, left out of the map (and
    // the lines that count the rest of their kind), as indices into `warnings`.
    std::vector<std::size_t> leftOut;
    // "Channel1 Node(0) Command ID3": each command by the name the raw view gives its bytes.
    std::vector<std::string> owners;
    // Every memory byte's uses, in address order: what the rows' `bytes` view.
    std::vector<RegisterByteUse> uses;
    // The texts values view that neither the catalogue nor the code holds.
    std::deque<std::string> texts;
};

// "Channel1 Node(0) Command ID3 data byte 7": which byte of which command a memory byte holds.
[[nodiscard]] std::string byteUseText(const RegisterMap& map, const RegisterByteUse& use);

// The Modbus side of the project: every command of every HART channel's current network mode,
// the ranges taken as the mapping collection takes them. Reading it changes nothing.
[[nodiscard]] RegisterMap buildRegisterMap(const CProductTarn& product);

// "ABCD", "CDAB", "-A BC D-": the value's bytes A, B, ... as they sit in the registers, a
// register boundary between each pair; "-" is a byte of the register that is not the value's.
// `order[i]` is the value byte that memory byte i holds.
[[nodiscard]] std::string byteOrderName(int address, const std::vector<int>& order);

} // namespace korvan
