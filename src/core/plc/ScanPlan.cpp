/*
 * Turns the register map's used registers into read requests. It walks them in the map's order and
 * extends the last request whenever the next register directly follows it, lies on the same side
 * of the receive/send boundary and the request is still under the client's read limit; otherwise
 * it starts a new one-register request.
 */
#include "plc/ScanPlan.h"

#include "mapping/RegisterMap.h"
#include "os/ModbusClient.h"

namespace korvan {

std::vector<RegisterSpan> planScan(const RegisterMap& map) {
    std::vector<RegisterSpan> plan;
    // The map lists its used registers once each, in register order.
    for (const RegisterMapRow& row : map.registers) {
        const int number = row.number;
        if (number < 0 || number >= RegisterCount)
            continue;
        if (!plan.empty()) {
            RegisterSpan& last = plan.back();
            const bool adjacent = last.first + last.count == number;
            // Example: a request of two registers from 1498 ends at 1499, and register 1500
            // follows it but lies in send data, so it starts a new request.
            const bool sameMemory = (last.first < ReceiveRegisterCount) == (number < ReceiveRegisterCount);
            if (adjacent && sameMemory && last.count < os::MaxReadRegisters) {
                ++last.count;
                continue;
            }
        }
        plan.push_back({number, 1});
    }
    return plan;
}

} // namespace korvan
