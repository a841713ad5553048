/*
 * Copies model objects before an edit, and afterwards turns the copies that differ into a
 * ModelChange that undoes and redoes by swapping. A ModelCapture is filled through its add methods
 * before the edit runs. changeSince() is called after the edit: it compares each copy with its
 * live object through operator== and keeps only the pairs that differ. The captured_ set is shared
 * by every add method, so an object reached twice is copied once, at its first capture. The
 * resulting ModelChange swaps its kept states in place, reports their memory and marks the objects
 * they refer to.
 */
#include "model/ModelCapture.h"

#include "model/CommandItems.h"
#include "model/ReachableObjects.h"

namespace korvan {
namespace {

// Each call exchanges every live object with its kept copy. The first call after changeSince()
// restores the before states, and a second call puts the after states back. The result only tells
// whether there was anything to swap.
template <class T> bool swapAll(std::vector<std::pair<T*, T>>& states) {
    for (auto& [object, kept] : states)
        std::swap(*object, kept);
    return !states.empty();
}

// Pairs each differing object with its captured before state. An object equal to its copy is
// dropped, so an edit that changes nothing yields empty lists.
template <class T> void keepChanged(const std::vector<std::pair<T*, T>>& captured, std::vector<std::pair<T*, T>>& changed) {
    for (const auto& [object, before] : captured)
        if (!(*object == before))
            changed.emplace_back(object, before);
}

// A heap text counts its capacity plus one for the terminating character, so capacity 31 gives 32.
std::size_t textBytes(const std::string& text) {
    // Short texts live inside the string itself.
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

// The choices vector is counted by capacity, then each choice's own heap text is added.
std::size_t itemBytes(const COrlaItem& item) {
    std::size_t bytes = textBytes(item.name()) + textBytes(item.help()) + textBytes(item.value()) +
                        textBytes(item.savedValue());
    bytes += item.choices().capacity() * sizeof(std::string);
    for (const std::string& choice : item.choices())
        bytes += textBytes(choice);
    return bytes;
}

template <class T> std::size_t listBytes(const PtrList<T>& list) {
    return list.size() * sizeof(T*);
}

} // namespace

// A changed file-format state alone makes the change non-empty.
bool ModelChange::empty() const {
    return items_.empty() && commands_.empty() && nodes_.empty() && channels_.empty() && networks_.empty() &&
           !format_;
}

// The file format is swapped through product_, which changeSince() always sets. A default-built
// change has no product_, so it swaps only its lists.
void ModelChange::swapStates() {
    swapAll(items_);
    swapAll(commands_);
    swapAll(nodes_);
    swapAll(channels_);
    swapAll(networks_);
    if (format_ && product_ != nullptr)
        std::swap(product_->fileFormat(), *format_);
}

std::size_t ModelChange::memoryBytes() const {
    std::size_t bytes = sizeof(*this);
    for (const auto& [object, kept] : items_)
        bytes += sizeof(object) + sizeof(kept) + itemBytes(kept);
    for (const auto& [object, kept] : commands_)
        bytes += sizeof(object) + sizeof(kept) + listBytes(kept.items()) + textBytes(kept.commandName());
    for (const auto& [object, kept] : nodes_)
        bytes += sizeof(object) + sizeof(kept) + listBytes(kept.commands()) + listBytes(kept.items()) +
                 textBytes(kept.nodeName());
    for (const auto& [object, kept] : channels_)
        bytes += sizeof(object) + sizeof(kept) + listBytes(kept.pointToPointNodes()) +
                 listBytes(kept.multiDropNodes()) + listBytes(kept.items()) + listBytes(kept.nodes());
    for (const auto& [object, kept] : networks_)
        bytes += sizeof(object) + sizeof(kept) + itemBytes(kept.selector()) + listBytes(kept.slaveItems()) +
                 listBytes(kept.universalItems()) + listBytes(kept.ethernetItems());
    return bytes;
}

// Commands, nodes and channels mark their live object and what their kept copy refers to. The
// network bus is reached only through its kept copy's references.
void ModelChange::markObjects(ReachableObjects& reachable) const {
    for (const auto& [object, kept] : items_)
        reachable.mark(object);
    for (const auto& [object, kept] : commands_) {
        reachable.mark(object);
        reachable.markAll(kept.items());
    }
    for (const auto& [object, kept] : nodes_) {
        reachable.mark(object);
        kept.markReferences(reachable);
    }
    for (const auto& [object, kept] : channels_) {
        reachable.mark(object);
        kept.markReferences(reachable);
    }
    for (const auto& [object, kept] : networks_)
        kept.markReferences(reachable);
}

// The file-format state is copied here, so it is the before state that changeSince() compares
// with.
ModelCapture::ModelCapture(CProductTarn& product) : product_(product), format_(product.fileFormat()) {}

// Null objects are skipped. insert() reports false for an object already in captured_, so a later
// capture of it, through any add method, keeps the first copy.
template <class T> void ModelCapture::capture(ModelChange::States<T>& states, T* object) {
    if (object != nullptr && captured_.insert(object).second)
        states.emplace_back(object, *object);
}

void ModelCapture::addItem(COrlaItem* item) {
    capture(items_, item);
}

void ModelCapture::addItems(const PtrList<COrlaItem>& items) {
    for (COrlaItem* item : items)
        capture(items_, item);
}

// The command capture and the item capture are separate, so an already captured command still gets
// its items added when withItems is true.
void ModelCapture::addCommand(COrlaCommand* command, bool withItems) {
    capture(commands_, command);
    if (command != nullptr && withItems)
        addItems(command->items());
}

void ModelCapture::addNode(COrlaNode* node) {
    capture(nodes_, node);
    if (node != nullptr)
        addItems(node->items());
}

void ModelCapture::addChannel(CHartbus* channel) {
    capture(channels_, channel);
    if (channel != nullptr)
        addItems(channel->items());
}

void ModelCapture::addChannelStructure(CHartbus* channel) {
    if (channel == nullptr)
        return;
    addChannel(channel);
    for (const PtrList<COrlaNode>* list : {&channel->pointToPointNodes(), &channel->multiDropNodes()}) {
        for (COrlaNode* node : *list) {
            addNode(node);
            if (node == nullptr)
                continue;
            for (COrlaCommand* command : node->commands()) {
                addCommand(command, false);
                if (command != nullptr)
                    addItem(command->items().exactlyAt(command_item::CommandIndex));
            }
        }
    }
}

// The items of listForMode(mode) may repeat those of the other lists; captured_ drops the repeats.
void ModelCapture::addNetworkBus(CProfilebus& bus) {
    capture(networks_, &bus);
    addItems(bus.items());
    addItems(bus.slaveItems());
    addItems(bus.universalItems());
    addItems(bus.ethernetItems());
    addItems(bus.listForMode(bus.mode()));
}

// addChannelStructure copies each command without its items. The loop after it calls addCommand
// again with items, which leaves the command copy as it was and adds the items.
void ModelCapture::addEverything() {
    addNetworkBus(product_.networkBus());
    for (CHartbus* channel : product_.channels()) {
        addChannelStructure(channel);
        for (const PtrList<COrlaNode>* list : {&channel->pointToPointNodes(), &channel->multiDropNodes()})
            for (const COrlaNode* node : *list)
                if (node != nullptr)
                    for (COrlaCommand* command : node->commands())
                        addCommand(command, true);
    }
}

ModelChange ModelCapture::changeSince() const {
    ModelChange change;
    keepChanged(items_, change.items_);
    keepChanged(commands_, change.commands_);
    keepChanged(nodes_, change.nodes_);
    keepChanged(channels_, change.channels_);
    keepChanged(networks_, change.networks_);
    change.product_ = &product_;
    if (!(product_.fileFormat() == format_))
        change.format_ = format_;
    return change;
}

} // namespace korvan
