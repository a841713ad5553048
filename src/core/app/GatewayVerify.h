#pragma once

#include "app/TransferRun.h"
#include "link/ProductComparison.h"
#include "model/CProductTarn.h"

#include <memory>
#include <vector>

namespace korvan {

// What a verify found: the upload's outcome and, when it succeeded, the differences between
// the project (first) and what the gateway holds (second). The uploaded configuration is
// kept for a caller that saves it as a backup.
struct VerifyOutcome {
    TransferOutcome upload;
    std::vector<ProductDifference> differences;
    std::unique_ptr<CProductTarn> gateway;

    [[nodiscard]] bool uploaded() const { return upload.end == TransferEnd::Done; }
    [[nodiscard]] bool holds() const { return uploaded() && differences.empty(); }
};

// Reads the gateway's configuration into a product of its own (the project is never
// touched) and compares the project with it. The network side is compared as the link
// carries it: the Ethernet block over TCP, the serial block on the serial line.
[[nodiscard]] VerifyOutcome verifyGateway(const CProductTarn& project, GatewayLink& link, Prompt& prompt,
                                          const OperationContext& context = {});

// Reads the gateway's configuration into a new product of the model (for a backup).
[[nodiscard]] VerifyOutcome uploadGateway(GatewayModel model, GatewayLink& link, Prompt& prompt,
                                          const OperationContext& context = {});

} // namespace korvan
