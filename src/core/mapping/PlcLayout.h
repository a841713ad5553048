#pragma once

#include <string>
#include <vector>

namespace korvan {

class COrlaCommand;
class CProductTarn;
class Prompt;

// How a 4-byte value sits in its two registers: ABCD, most significant byte first in the
// first register, or CDAB, the registers swapped, as some PLCs read floats.
enum class FloatWordOrder { Abcd, Cdab };

// What a PLC layout run did, for the engineer.
struct PlcLayoutReport {
    int converted = 0;                // Basic commands that became Advanced
    int lengthsFilled = 0;            // Basic commands that received nothing and got the catalogue's length
    std::vector<std::string> leftOut; // values no segment can carry, one text each
};

// Lays the given commands (all mapped commands when empty) out so that every value of the
// register map lands on whole registers: a Basic command whose multi-byte values would start
// on an odd address becomes Advanced with one segment per value of the catalogue's layout,
// the 4-byte values first (at even addresses), then the other values of more than one byte,
// the command status and the single bytes; 4-byte values of the laid-out commands get the
// word order asked for. Then every command is mapped again, register aligned, without the
// mapping question; overflow messages go to the prompt as Auto Mapping gives them.
PlcLayoutReport plcLayout(CProductTarn& product, const std::vector<COrlaCommand*>& commands,
                          FloatWordOrder order, Prompt& prompt);

// "PLC Layout: 1 command laid out in segments; ..." for the message after a run.
[[nodiscard]] std::string plcLayoutSummary(const PlcLayoutReport& report);

} // namespace korvan
