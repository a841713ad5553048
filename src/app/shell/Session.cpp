/*
 * Builds one run's core objects, wires the tree and grid editors to the document's history, and
 * has the product's sweep of replaced contents posted to a courier, so the sweep runs later on the
 * user-interface thread. start hands the chosen model to the state and product. presetGateway
 * copies command-line settings into the link and state. gateway() assembles the target from the
 * state, the link and the equipment that signIn recorded.
 */
#include "shell/Session.h"

#include "app/ProjectLoad.h"
#include "app/StartSequence.h"

namespace korvan::gui {

// grid takes document.advancedSelection(); document is declared, and so built, before tree and
// grid.
Session::Session(Prompt& prompt)
    : document(product, state, prompt), tree(product, state, prompt),
      grid(product, state, prompt, document.advancedSelection()), prompt_(prompt) {
    tree.setHistory(&document.history());
    grid.setHistory(&document.history());
    // Called on the thread that replaced the contents (an upload's worker too); the sweep
    // itself always runs on the user-interface thread, after the operation has returned.
    product.setSweepScheduler([this] { sweeper_.post([this] { (void)releaseReplacedContents(product); }); });
}

Session::~Session() {
    // The scheduler is emptied first, so the product keeps no callback into the session being
    // destroyed.
    product.setSweepScheduler({});
}

void Session::start(GatewayModel model) {
    startProduct(state, product, model);
}

void Session::presetGateway(const GatewayOptions& options) {
    link.managementPort = options.managementPort;
    if (options.gateway) {
        state.gatewayIp = options.gateway->host;
        state.directAddress = true;
        link.host = options.gateway->host;
        link.configurationPort = options.gateway->port;
    }
    if (options.serialDevice)
        state.serialPortName = *options.serialDevice;
    // A management port alone signs nothing in; a gateway address or a serial device is needed.
    if (options.gateway || options.serialDevice)
        signIn();
}

GatewayTarget Session::gateway() const {
    GatewayTarget target;
    target.model = state.model;
    // Only Vela3hRtu uses the serial line; every other model uses Ethernet.
    target.linkKind = state.model == GatewayModel::Vela3hRtu ? LinkKind::Serial : LinkKind::Ethernet;
    target.ethernet = link;
    // The host always comes from state.gatewayIp, whatever link.host holds.
    target.ethernet.host = state.gatewayIp;
    target.serialDevice = state.serialPortName;
    target.found = found_;
    return target;
}

void Session::signIn(std::optional<CEquipment> found) {
    signedIn_ = gateway().signedIn();
    found_ = std::move(found);
}

} // namespace korvan::gui
