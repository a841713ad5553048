/*
 * Keeps the product's bus list and count and totals their commands. It frees objects by marking
 * everything the buses reach and having the registries release the rest, either at once or through
 * a deferred sweep flag.
 */
#include "model/COrlaProduct.h"

#include "model/COrlaBus.h"
#include "model/COrlaNode.h"
#include "model/ReachableObjects.h"

namespace korvan {

void COrlaProduct::addBus(COrlaBus* bus) {
    if (bus == nullptr)
        return;
    busList_.append(bus);
    ++busCount_;
}

int COrlaProduct::totalCommandCount() const {
    int total = 0;
    for (const COrlaBus* bus : busList_) {
        for (const COrlaNode* node : bus->nodes())
            total += node->commandCount();
        total += static_cast<int>(bus->busCommands().size());
    }
    return total;
}

void COrlaProduct::initialiseBuses() {
    for (COrlaBus* bus : busList_)
        bus->initialise();
}

std::size_t COrlaProduct::releaseUnused() {
    ReachableObjects reachable;
    reachable.markAll(busList_);
    return registries_.releaseUnreachable(reachable);
}

void COrlaProduct::sweepLater() {
    // The flag is set before the scheduler runs, so a sweepIfDue that the scheduler triggers finds
    // the sweep due.
    sweepDue_ = true;
    if (sweepScheduler_)
        sweepScheduler_();
}

std::size_t COrlaProduct::sweepIfDue() {
    // exchange clears the flag atomically, so of two concurrent callers only one sweeps. A
    // sweepLater that arrives afterwards sets the flag again.
    if (!sweepDue_.exchange(false))
        return 0;
    return releaseUnused();
}

void COrlaProduct::removeAllBuses() {
    busList_.clear();
    busCount_ = 0;
}

} // namespace korvan
