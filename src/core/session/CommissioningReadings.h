#pragma once

#include "app/CommissioningReportAssembly.h"
#include "base/OperationContext.h"

#include <vector>

namespace korvan {

class CProductTarn;
class GatewayLink;
class Prompt;

// What a commissioning report reads from the gateway besides the loop check: whether it
// holds the project (a verify through the operations' entry point, with the differences when
// not) and each channel's Diagnose counters.
struct CommissioningReadings {
    ReportGateway gateway; // `holds`, `differences` and `problem`; the address and search facts are the caller's
    std::vector<ChannelDiagnosis> diagnosis;
    bool stopped = false;
};

// Reads them over `link`: the verify first; the counters only when the gateway answered it,
// and after a channel that does not answer no other is asked (a silent gateway costs one
// time-out, not one per channel). The product is only read (a verify compares it with a
// product of its own). The link is closed at the end.
[[nodiscard]] CommissioningReadings readCommissioningFacts(GatewayLink& link, Prompt& prompt, CProductTarn& product,
                                                           const OperationContext& context = {});

} // namespace korvan
