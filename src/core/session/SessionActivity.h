#pragma once

#include "session/ActionTable.h"
#include "session/GatewayOperation.h"

#include <optional>

namespace korvan {

// What a session is busy with: the live windows open and the operation running. The actions
// offered follow from it and the mode through the table alone; nothing else is remembered,
// so an ending never leaves an action off.
class SessionActivity {
public:
    void windowOpened(LiveWindow window) { open_.set(window, true); }
    void windowClosed(LiveWindow window) { open_.set(window, false); }
    void operationStarted(GatewayOperation operation) { running_ = operation; }
    void operationEnded() { running_.reset(); }

    [[nodiscard]] bool running() const { return running_.has_value(); }
    [[nodiscard]] const std::optional<GatewayOperation>& operation() const { return running_; }
    [[nodiscard]] const OpenWindows& open() const { return open_; }

    // `base` with this activity's windows and operation.
    [[nodiscard]] ActionSituation situation(ActionSituation base) const {
        base.open = open_;
        base.operationRunning = running_.has_value();
        return base;
    }

private:
    OpenWindows open_;
    std::optional<GatewayOperation> running_;
};

} // namespace korvan
