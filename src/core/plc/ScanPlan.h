#pragma once

#include <vector>

namespace korvan {

struct RegisterMap;

// One read request: `count` registers from `first`.
struct RegisterSpan {
    int first = 0;
    int count = 0;
    bool operator==(const RegisterSpan&) const = default;
};

// The gateway's register ranges: receive data, which the PLC reads, and send data, which it
// writes; a request never reaches across from one into the other.
inline constexpr int ReceiveRegisterCount = 1500;
inline constexpr int RegisterCount = 2500;

// The map's used registers as the fewest read requests: each run of contiguous used registers
// (within receive or within send data) is cut into requests of at most 125 registers.
// Registers outside 0-2499 are left out: no gateway answers them.
[[nodiscard]] std::vector<RegisterSpan> planScan(const RegisterMap& map);

} // namespace korvan
