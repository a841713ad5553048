#pragma once

#include "mapping/MemoryRange.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

class CHartbus;
class COrlaCommand;

// What a gateway can hold, whatever a project file says. A file can hold any number in any
// item; the register map, the poll budget and every view built on them take only what fits
// the gateway, so that their memory and time follow the gateway's memories (5,000 bytes)
// rather than a number in the file.
inline constexpr int ReceiveMemoryFirst = 0;
inline constexpr int ReceiveMemoryLast = 2999;
inline constexpr int SendMemoryFirst = 3000;
inline constexpr int SendMemoryLast = 4999;
inline constexpr int LongestMemoryUse = 255;

// A number the gateway cannot hold, and the warning that names its item.
struct UnheldNumber {
    enum class Kind { Length, Address, Offset, ChannelParameter };
    Kind kind = Kind::Length;
    std::string text;
};

// One command's memory uses as the gateway can hold them: its request (send memory) and its
// reply (receive memory: one range in Basic, one per segment in Advanced, in segment order,
// with each segment's offset). A use with a number the gateway cannot hold is empty here and
// named in `unheld`. `complete` is false when the command lacks one of its four mapping
// items; it then maps nothing, as the download's pre-check takes it.
struct CommandCapacity {
    bool complete = false;
    std::optional<MemoryRange> send;
    std::vector<std::optional<MemoryRange>> receive;
    std::vector<int> offsets; // per receive range; Basic's is 0
    std::vector<UnheldNumber> unheld;

    [[nodiscard]] bool allHeld() const { return unheld.empty(); }
};

// `where` names the command in the warnings ("Channel1 Node(0) Command ID3").
[[nodiscard]] CommandCapacity commandCapacity(const std::string& where, const COrlaCommand& command);

// The channel parameters the poll budget reads that lie outside their ranges: "Delay Between
// Polls" and "Response Timeout" 256~65535 ms, "Maximum Repetitions" 0~5 and, when the data
// are cleared, "Successive Response Timeout for N Times" 1~14.
[[nodiscard]] std::vector<UnheldNumber> unheldChannelNumbers(const CHartbus& channel);

// Warnings capped per kind: the first `PerKind` of a kind are shown, the rest counted into one
// line, "… and 1,204 more".
class WarningCap {
public:
    static constexpr std::size_t PerKind = 20;

    // True when one more warning of the kind is shown; false when it is only counted.
    bool admit(std::size_t kind);
    // How many of the kind were counted beyond those shown.
    [[nodiscard]] std::size_t more(std::size_t kind) const;

private:
    std::vector<std::size_t> counts_;
};

// "… and 1,204 more"
[[nodiscard]] std::string moreWarningsText(std::size_t count);

// A time as whole milliseconds in plain digits ("1204"); a time that is not a finite number
// reads "-".
[[nodiscard]] std::string wholeMilliseconds(double ms);

} // namespace korvan
