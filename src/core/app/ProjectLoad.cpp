#include "app/ProjectLoad.h"

#include "app/AppState.h"
#include "model/CProductTarn.h"
#include "os/FreedMemory.h"

namespace korvan {

LoadResult loadProject(CProductTarn& product, AppState& state, Prompt& prompt, const std::string& path) {
    LoadResult loaded = loadFromFile(product, prompt, path);
    if (loaded.linkKind)
        state.linkKind = *loaded.linkKind;
    if (loaded.serialDebugAllowed)
        state.serialDebugAllowed = *loaded.serialDebugAllowed;
    return loaded;
}

std::size_t releaseReplacedContents(CProductTarn& product) {
    if (!product.sweepDue())
        return 0;
    const std::size_t freed = product.sweepIfDue();
    // The replaced project, and the text and parsed document of a load, are gone by now.
    os::returnFreedMemory();
    return freed;
}

} // namespace korvan
