/*
 * Gathers a commissioning report's gateway facts: first a verify through runOperation, then each
 * channel's Diagnose counters through readChannelStatus. A stop, whether reported by an outcome or
 * requested through the context, sets stopped and returns whatever has been gathered so far. The
 * counters are read only once the verify has managed to read the gateway. Because runOperation
 * closes the link, a serial link is opened again before the channel loop.
 */
#include "session/CommissioningReadings.h"

#include "base/ResultCode.h"
#include "link/GatewayLink.h"
#include "model/CHartbus.h"
#include "model/CProductTarn.h"
#include "session/GatewayOperation.h"
#include "tools/DiagnoseExchange.h"

namespace korvan {

CommissioningReadings readCommissioningFacts(GatewayLink& link, Prompt& prompt, CProductTarn& product,
                                             const OperationContext& context) {
    CommissioningReadings readings;
    OperationRequest request;
    request.operation = GatewayOperation::Verify;
    request.product = &product;
    const OperationOutcome verified = runOperation(link, prompt, request, context);
    // The stop is checked first, so that a stopped verify is not reported as an unreadable
    // gateway.
    if (verified.end.end == TransferEnd::Stopped || context.stopRequested()) {
        readings.stopped = true;
        return readings;
    }
    if (!verified.verified) {
        readings.gateway.holds = ReportGateway::Holds::Unreadable;
        readings.gateway.problem = std::string(resultMessage(verified.verifyRead.code));
        return readings;
    }
    readings.gateway.holds =
        verified.differences.empty() ? ReportGateway::Holds::Yes : ReportGateway::Holds::No;
    for (const ProductDifference& difference : verified.differences)
        readings.gateway.differences.push_back({difference.where, difference.first, difference.second});

    // Only a serial link is reopened here. If that fails, the readings return with the verify
    // result, an empty diagnosis and stopped left false.
    if (!link.isEthernet() && !succeeded(link.open())) {
        link.close();
        return readings;
    }
    for (const CHartbus* channel : product.channels()) {
        if (channel == nullptr)
            continue;
        ChannelDiagnosis entry;
        entry.channel = channel->busName();
        const DiagnoseReading reading =
            readChannelStatus(link, static_cast<std::uint8_t>(channel->channelIndex()), prompt, context);
        if (reading.stopped) {
            readings.stopped = true;
            break;
        }
        if (!reading.ok)
            entry.problem = "no answer";
        for (const DiagnoseRow& row : reading.rows)
            entry.counters.emplace_back(row.item, row.value);
        readings.diagnosis.push_back(std::move(entry));
        // A channel that does not answer is still recorded, marked "no answer" with whatever rows
        // came back, and then the loop ends.
        if (!reading.ok)
            break;
    }
    link.close();
    return readings;
}

} // namespace korvan
