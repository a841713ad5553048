/*
 * Turns an ActionSituation into the set of offered actions, and connects that table to AppState.
 * offeredActions computes every flag afresh from the situation and keeps nothing between calls.
 * situationOf builds a situation from AppState alone: no windows, no operation, and projectOpen
 * left at its default of true. showOfferedIn copies six of the resulting flags back into
 * AppState's enable fields. describe renders every flag as a line of text.
 */
#include "session/ActionTable.h"

#include "app/AppState.h"

namespace korvan {

OfferedActions offeredActions(const ActionSituation& situation) {
    const bool idle = !situation.operationRunning;
    const bool project = situation.projectOpen;
    const bool config = project && situation.mode == WorkMode::Config;
    const bool debug = project && situation.mode == WorkMode::Debug;
    const bool serialModel = situation.model == GatewayModel::Vela3hRtu;
    const OpenWindows& open = situation.open;
    // The link is free when no operation runs and none of Diagnose, the memory display or serial
    // debug is open. The Modbus View does not count, so in Debug mode with only that window open
    // the loop check is still offered.
    const bool linkFree = idle && !open.holdLink();

    OfferedActions offered;
    offered.selectMode = project && idle;
    offered.download = config && linkFree;
    offered.upload = config && linkFree;
    offered.restore = config && linkFree;
    offered.verify = project && linkFree;
    offered.gatewayBackups = idle;
    offered.changeGateway = linkFree;
    // The three live tools exclude one another: each is offered only while the other two are
    // closed. For example, with Diagnose open, showMemory and serialDebug go off while diagnose
    // stays on, because its own bit is never tested.
    offered.showMemory =
        debug && idle && !open.has(LiveWindow::Diagnose) && !open.has(LiveWindow::SerialDebug);
    offered.diagnose =
        debug && idle && !open.has(LiveWindow::MemoryDisplay) && !open.has(LiveWindow::SerialDebug);
    offered.serialDebug = debug && idle && serialModel && situation.serialDebugAllowed &&
                          !open.has(LiveWindow::MemoryDisplay) && !open.has(LiveWindow::Diagnose);
    // The Modbus View needs only Debug mode with a project; neither a running operation nor an
    // open window turns it off.
    offered.modbusView = debug;
    offered.loopCheck = debug && linkFree;
    // These two depend only on the model and on no operation running, not on projectOpen, so one
    // of them is offered before the first project.
    offered.serialSetting = serialModel && idle;
    offered.ethernetConfig = !serialModel && idle;
    offered.undo = idle && situation.canUndo;
    offered.redo = idle && situation.canRedo;
    offered.findDevices = project && linkFree;
    return offered;
}

// Only these six flags have AppState fields written here; the other flags of OfferedActions are
// not copied.
void showOfferedIn(const OfferedActions& offered, AppState& state) {
    state.canSelectMode = offered.selectMode;
    state.canDownload = offered.download;
    state.canUpload = offered.upload;
    state.canShowMemory = offered.showMemory;
    state.canDiagnose = offered.diagnose;
    state.canSerialDebug = offered.serialDebug;
}

ActionSituation situationOf(const AppState& state) {
    ActionSituation situation;
    situation.mode = state.mode;
    situation.model = state.model;
    situation.serialDebugAllowed = state.serialDebugAllowed;
    return situation;
}

// Lines follow this call order rather than the struct's declaration order; restore comes after
// gatewayBackups.
std::string describe(const OfferedActions& offered) {
    std::string text;
    const auto line = [&](const char* name, bool on) {
        text += name;
        text += on ? " on\n" : " off\n";
    };
    line("selectMode", offered.selectMode);
    line("download", offered.download);
    line("upload", offered.upload);
    line("verify", offered.verify);
    line("gatewayBackups", offered.gatewayBackups);
    line("restore", offered.restore);
    line("changeGateway", offered.changeGateway);
    line("showMemory", offered.showMemory);
    line("diagnose", offered.diagnose);
    line("serialDebug", offered.serialDebug);
    line("modbusView", offered.modbusView);
    line("loopCheck", offered.loopCheck);
    line("serialSetting", offered.serialSetting);
    line("ethernetConfig", offered.ethernetConfig);
    line("undo", offered.undo);
    line("redo", offered.redo);
    line("findDevices", offered.findDevices);
    return text;
}

} // namespace korvan
