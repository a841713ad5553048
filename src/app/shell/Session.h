#pragma once

#include "app/AppState.h"
#include "app/GatewayOptions.h"
#include "app/ParameterGrid.h"
#include "app/ProjectDocument.h"
#include "app/ProjectTreeEditor.h"
#include "link/LinkSettings.h"
#include "model/CProductTarn.h"
#include "network/GatewaySearch.h"
#include "session/GatewayTarget.h"
#include "session/SessionActivity.h"
#include "support/Courier.h"

#include <optional>

namespace korvan {
class Prompt;
}

namespace korvan::gui {

// The core objects of one run of the program, owned together: the application state, the
// product, the project document, and the editing rules of the project tree and the
// parameter grid. Windows and tests hold a session and the prompt it was given.
class Session {
public:
    explicit Session(Prompt& prompt);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The model is chosen: the catalogue is built and the product for the model.
    void start(GatewayModel model);

    // The command line named the gateway: what the Ethernet configuration or the serial port
    // dialog would set is set here, so that the gateway windows start from it. A gateway
    // address is then asked directly rather than searched for by broadcast.
    void presetGateway(const GatewayOptions& options);

    [[nodiscard]] Prompt& prompt() { return prompt_; }

    // The gateway this session talks to: the model's link (TCP for the TCP models, the serial
    // line for Vela-3H-RTU) to the address or device the state names.
    [[nodiscard]] GatewayTarget gateway() const;
    // A gateway was chosen (the search's Sign In, the serial port dialog, the command line):
    // later operations use it without asking again.
    void signIn(std::optional<CEquipment> found = std::nullopt);
    [[nodiscard]] bool signedIn() const { return signedIn_; }

    AppState state;
    CProductTarn product;
    ProjectDocument document;
    ProjectTreeEditor tree;
    ParameterGrid grid;
    // The gateway's Ethernet ports; its host is state.gatewayIp once one is known.
    LinkSettings link;
    // How the gateway search asks, when not on the management port to the whole local
    // network: the command line's --search-port, or a test's search kept on loopback.
    std::optional<SearchSettings> search;
    // The live windows open and the operation running: with the mode, they decide the actions.
    SessionActivity activity;

private:
    Prompt& prompt_;
    bool signedIn_ = false;
    std::optional<CEquipment> found_;
    // Runs the sweep a replacing operation left due once the event loop is back, off the
    // operation's path; its pending call goes with it when the session ends.
    Courier sweeper_;
};

} // namespace korvan::gui
