#pragma once

#include "model/GatewayModel.h"
#include "model/ModelForward.h"

#include <string>
#include <vector>

namespace korvan {

// Which block carries the network side between the program and the gateway: the Ethernet
// parameters over the management port, or the 12-byte serial block on the serial line.
enum class NetworkBlock { Ethernet, Serial };

// The block a model's own link carries: Ethernet for the TCP models, serial for the RTU.
[[nodiscard]] NetworkBlock nativeNetworkBlock(GatewayModel model);

struct ComparisonOptions {
    NetworkBlock networkBlock = NetworkBlock::Ethernet;
    // The second product was filled by an upload, which files a node by its address (0 in the
    // point-to-point list, any other in the multi-drop list) whatever the channel's mode:
    // every node it holds is one the gateway polls.
    bool secondIsUpload = false;
};

// The options for two project files of the model: the model's own network block.
[[nodiscard]] ComparisonOptions fileComparisonOptions(GatewayModel model);

// Where in the first product a difference lies, for a view that selects it: the innermost
// object of the first product it is about (null where the first product has none).
struct DifferenceTarget {
    bool networkSide = false;
    const CHartbus* channel = nullptr;
    const COrlaNode* node = nullptr;
    const COrlaCommand* command = nullptr;
};

// One value the two products hold differently, as an upload would give it back: where it
// lies ("Channel2 / Node(3) / Command ID48 / Length of Receiving Data (BYTE)"), the first
// product's value and the second's. A node, command or channel only one of them has reads
// "(none)" on the other side.
struct ProductDifference {
    std::string where;
    std::string first;
    std::string second;
    DifferenceTarget target;
};

inline constexpr std::string_view absentValue = "(none)";

// The differences between two products in download order: the model, the network side, then
// per channel its parameters, its nodes (paired by address; the ones left over paired in
// order, as a changed address) and their commands in order, with their items and segments.
// What a download does not send or an upload cannot give back is no difference (the rules
// are in carriedProduct, ProductComparison.cpp).
[[nodiscard]] std::vector<ProductDifference>
compareProducts(const CProductTarn& first, const CProductTarn& second, const ComparisonOptions& options);

// A difference as one line: where, the first value and the second, separated by tabs.
[[nodiscard]] std::string differenceLine(const ProductDifference& difference);

} // namespace korvan
