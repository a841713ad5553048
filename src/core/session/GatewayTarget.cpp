/*
 * Describes the gateway to talk to as a link kind plus either an Ethernet endpoint or a serial
 * device. From that it produces a display text, a backup key, a concrete link and AppState fields.
 * targetFromOptions builds a target from the model and the options, and makeLink creates the
 * matching TcpGatewayLink or SerialGatewayLink. showTargetIn copies the address into the state.
 */
#include "session/GatewayTarget.h"

#include "app/AppState.h"
#include "app/GatewayBackups.h"
#include "base/Decimal.h"
#include "link/SerialGatewayLink.h"
#include "link/TcpGatewayLink.h"

namespace korvan {

// Only the field of the current link kind counts; a host kept on a serial target does not make it
// signed in.
bool GatewayTarget::signedIn() const {
    return linkKind == LinkKind::Ethernet ? !ethernet.host.empty() : !serialDevice.empty();
}

std::string GatewayTarget::describe() const {
    if (!signedIn())
        return std::string(notSignedInText);
    std::string text = model == GatewayModel::None ? std::string() : std::string(modelName(model)) + " ";
    if (linkKind == LinkKind::Serial)
        return text + serialDevice;
    text += ethernet.host;
    // The port is shown only when it is not 502: a port of 1502 gives the host followed by
    // ":1502", while 502 gives the bare host.
    if (ethernet.configurationPort != 502)
        text += ":" + decimalText(ethernet.configurationPort);
    return text;
}

std::string GatewayTarget::backupKey() const {
    return linkKind == LinkKind::Ethernet ? ethernetGatewayKey(ethernet.host, ethernet.configurationPort)
                                          : serialGatewayKey(serialDevice);
}

GatewayTarget targetFromOptions(GatewayModel model, const GatewayOptions& options) {
    GatewayTarget target;
    target.model = model;
    target.ethernet.managementPort = options.managementPort;
    // An explicit gateway address takes precedence over a serial device. With neither, isTcpModel
    // chooses the kind and the target stays not signed in. managementPort is copied whatever the
    // kind.
    if (options.gateway) {
        target.linkKind = LinkKind::Ethernet;
        target.ethernet.host = options.gateway->host;
        target.ethernet.configurationPort = options.gateway->port;
    } else if (options.serialDevice) {
        target.linkKind = LinkKind::Serial;
        target.serialDevice = *options.serialDevice;
    } else {
        target.linkKind = isTcpModel(model) ? LinkKind::Ethernet : LinkKind::Serial;
    }
    return target;
}

std::unique_ptr<GatewayLink> makeLink(const GatewayTarget& target) {
    if (target.linkKind == LinkKind::Ethernet)
        return std::make_unique<TcpGatewayLink>(target.ethernet);
    return std::make_unique<SerialGatewayLink>(target.serialDevice);
}

// Only the field of the current kind is written; the other one keeps its previous value.
void showTargetIn(const GatewayTarget& target, AppState& state) {
    state.linkKind = target.linkKind;
    if (target.linkKind == LinkKind::Ethernet)
        state.gatewayIp = target.ethernet.host;
    else
        state.serialPortName = target.serialDevice;
}

} // namespace korvan
