/*
 * Builds the gateway's bus list. The network bus, held by value, comes first, then one
 * registry-created HART channel for each index the model has.
 */
#include "model/CProductTarn.h"

#include "model/CHartbus.h"

namespace korvan {

CProductTarn::CProductTarn() : networkBus_(registries()) {}

void CProductTarn::build(GatewayModel model) {
    model_ = model;
    // The model must reach the network bus before initialise, which builds the selector from it.
    networkBus_.setGatewayModel(model);
    networkBus_.initialise();
    addBus(&networkBus_);
    for (int index = 0; index < channelTotal(model); ++index) {
        CHartbus* channel = registries().channels().create(registries());
        channel->initialise();
        channel->setChannelIndex(index);
        // Each new channel becomes current, so the last channel built ends up current.
        currentChannel_ = channel;
        addBus(channel);
        ++channelCount_;
    }
}

void CProductTarn::rebuild(GatewayModel model) {
    removeAllBuses();
    channelCount_ = 0;
    currentChannel_ = nullptr;
    build(model);
    // Once the bus list is rebuilt, the replaced project's objects are no longer reachable, and
    // the deferred sweep frees them.
    sweepLater();
}

std::vector<CHartbus*> CProductTarn::channels() const {
    std::vector<CHartbus*> result;
    for (COrlaBus* bus : buses())
        if (bus->isKindOf(CHartbus::classCHartbus))
            result.push_back(static_cast<CHartbus*>(bus));
    return result;
}

CHartbus* CProductTarn::channel(std::size_t index) const {
    const auto all = channels();
    return index < all.size() ? all[index] : nullptr;
}

} // namespace korvan
