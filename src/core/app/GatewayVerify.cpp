/*
 * Reads a gateway's configuration into a fresh product built for its model, and for a verify
 * compares the caller's project against that copy, leaving the project unchanged.
 */
#include "app/GatewayVerify.h"

#include "link/GatewayLink.h"
#include "model/CProductTarn.h"

namespace korvan {

VerifyOutcome uploadGateway(GatewayModel model, GatewayLink& link, Prompt& prompt,
                            const OperationContext& context) {
    VerifyOutcome outcome;
    outcome.gateway = std::make_unique<CProductTarn>();
    outcome.gateway->build(model);
    outcome.upload = uploadInto(*outcome.gateway, link, prompt, context);
    return outcome;
}

VerifyOutcome verifyGateway(const CProductTarn& project, GatewayLink& link, Prompt& prompt,
                            const OperationContext& context) {
    const NetworkBlock block = link.isEthernet() ? NetworkBlock::Ethernet : NetworkBlock::Serial;
    VerifyOutcome outcome = uploadGateway(project.gatewayModel(), link, prompt, context);
    // Differences are computed only after a finished upload; a failed or stopped one leaves them
    // empty while holds() stays false.
    if (outcome.uploaded())
        outcome.differences = compareProducts(project, *outcome.gateway, {block, true});
    return outcome;
}

} // namespace korvan
