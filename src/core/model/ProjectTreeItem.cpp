/*
 * Builds the project tree from the product and searches it by label. The first entry is always the
 * network bus labelled "Fieldbus". One entry then follows for each non-null channel, with its
 * current nodes as children and each node's non-null commands below them. Every entry carries its
 * kind and the bus, channel, node and command it stands for. findTreeItemByLabel walks that tree
 * depth first.
 */
#include "model/ProjectTreeItem.h"

#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"

namespace korvan {
namespace {

ProjectTreeItem channelItem(CHartbus& channel) {
    ProjectTreeItem item{{TreeItemKind::Channel, nullptr, &channel, nullptr, nullptr}, channel.busName(), {}};
    // Nodes come from currentNodes(). For example, node "N1" with tag "T7" is labelled "N1  T7",
    // with two spaces.
    for (COrlaNode* node : channel.currentNodes()) {
        if (node == nullptr)
            continue;
        // The device's tag beside the node's name, when the node knows it.
        ProjectTreeItem nodeItem{{TreeItemKind::Node, nullptr, &channel, node, nullptr},
                                 node->deviceTag().empty() ? node->nodeName()
                                                           : node->nodeName() + "  " + node->deviceTag(),
                                 {}};
        for (COrlaCommand* command : node->commands())
            if (command != nullptr)
                nodeItem.children.push_back(
                    {{TreeItemKind::Command, nullptr, &channel, node, command}, command->commandName(), {}});
        item.children.push_back(std::move(nodeItem));
    }
    return item;
}

} // namespace

std::vector<ProjectTreeItem> buildProjectTree(CProductTarn& product) {
    std::vector<ProjectTreeItem> tree;
    tree.push_back(
        {{TreeItemKind::NetworkBus, &product.networkBus(), nullptr, nullptr, nullptr}, "Fieldbus", {}});
    for (CHartbus* channel : product.channels())
        if (channel != nullptr)
            tree.push_back(channelItem(*channel));
    return tree;
}

// A parent is checked before its children, so with duplicate labels the first in that order wins.
// The returned pointer points into the given vector and stays valid only while that vector is
// unchanged.
const ProjectTreeItem* findTreeItemByLabel(const std::vector<ProjectTreeItem>& tree,
                                           const std::string& label) {
    for (const ProjectTreeItem& item : tree) {
        if (item.label == label)
            return &item;
        if (const ProjectTreeItem* found = findTreeItemByLabel(item.children, label))
            return found;
    }
    return nullptr;
}

} // namespace korvan
