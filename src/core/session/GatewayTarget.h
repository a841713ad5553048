#pragma once

#include "app/GatewayOptions.h"
#include "link/LinkSettings.h"
#include "model/GatewayModel.h"
#include "network/CEquipment.h"

#include <memory>
#include <optional>
#include <string>

namespace korvan {

class GatewayLink;
struct AppState;

// The gateway a session talks to: its model, how it is reached (a host and its two ports on
// Ethernet, or a serial device), and what the search told about it when it was found by one.
// A target that names no host or device is not signed in yet.
struct GatewayTarget {
    GatewayModel model = GatewayModel::None;
    LinkKind linkKind = LinkKind::Serial;
    LinkSettings ethernet;
    std::string serialDevice;
    // The search's answer for the gateway signed in to; empty when it was named directly.
    std::optional<CEquipment> found;

    [[nodiscard]] bool signedIn() const;
    // "Vela-3H-TCP 10.1.2.3", "Vela-3H-TCP 127.0.0.1:5020" (a port other than 502),
    // "Vela-3H-RTU /dev/ttyUSB0", or "not signed in".
    [[nodiscard]] std::string describe() const;
    // The gateway's part of its backups' names.
    [[nodiscard]] std::string backupKey() const;

    friend bool operator==(const GatewayTarget& a, const GatewayTarget& b) {
        return a.model == b.model && a.linkKind == b.linkKind && a.ethernet.host == b.ethernet.host &&
               a.ethernet.configurationPort == b.ethernet.configurationPort &&
               a.ethernet.managementPort == b.ethernet.managementPort && a.serialDevice == b.serialDevice;
    }
};

inline constexpr std::string_view notSignedInText = "not signed in";

// The target the command line names: --gateway HOST[:PORT] with --mgmt-port, or --serial.
// Not signed in when it names neither.
[[nodiscard]] GatewayTarget targetFromOptions(GatewayModel model, const GatewayOptions& options);

// The one place a link is made for a target: TCP to its host and ports, or its serial device.
[[nodiscard]] std::unique_ptr<GatewayLink> makeLink(const GatewayTarget& target);

// The application state's fields that name the gateway follow the target (the transfer and
// tool windows read them).
void showTargetIn(const GatewayTarget& target, AppState& state);

} // namespace korvan
