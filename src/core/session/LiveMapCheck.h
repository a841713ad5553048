#pragma once

#include "base/OperationContext.h"
#include "link/ProductComparison.h"
#include "model/CProductTarn.h"

#include <memory>
#include <string>
#include <vector>

namespace korvan {

class GatewayLink;

// Before live values are decoded with a register map, the map must be the gateway's: the
// configuration the gateway holds is read (as a verify reads it) and compared with the
// project. When they differ the values are decoded with the gateway's.
struct GatewayMapCheck {
    enum class Result {
        Same,       // the gateway holds the project: its map is the project's
        Differs,    // the gateway holds another configuration: decode with `gateway`
        Unchecked,  // the configuration cannot be read over the link in use
        ReadFailed, // it could not be read: the project's map is used
    };
    Result result = Result::Unchecked;
    std::unique_ptr<CProductTarn> gateway;
    std::vector<ProductDifference> differences;

    // The product whose map decodes the values: the gateway's when it differs.
    [[nodiscard]] const CProductTarn& decodingProduct(const CProductTarn& project) const {
        return result == Result::Differs && gateway ? *gateway : project;
    }
    // The one line that tells the engineer what the map is; empty when it is the project's
    // and the gateway holds it.
    [[nodiscard]] std::string warning() const;
};

// The configuration is read over `link` (none: it cannot be read over the link in use) with
// no message of its own: what went wrong is the warning's. The link is closed at the end.
[[nodiscard]] GatewayMapCheck checkGatewayMap(const CProductTarn& project, GatewayLink* link,
                                              const OperationContext& context = {});

// The same in two steps, for a window whose project may change while the gateway is read:
// the read, which touches nothing of the project (off the user-interface thread) ...
[[nodiscard]] GatewayMapCheck readGatewayMap(GatewayModel model, GatewayLink* link,
                                             const OperationContext& context = {});
// ... then the comparison with the project as it is when the read has ended.
void compareGatewayMap(GatewayMapCheck& check, const CProductTarn& project, bool ethernet);

} // namespace korvan
