/*
 * Checks the table that decides which actions the window offers. offeredActions maps an
 * ActionSituation (mode, gateway model, open live windows, a running operation, the Modbus slave
 * flag, undo and redo history, an open project) to a set of OfferedActions flags. situationOf
 * builds that situation from an AppState, and showOfferedIn writes the answer back into the
 * state's can* flags. SessionActivity records windows opened and closed and operations started and
 * ended, and situation(base) lays that record over a base situation. The later tests drive it
 * through whole sequences and compare the offers at the end with the offers for the base alone.
 */
#include "app/AppState.h"
#include "session/ActionTable.h"
#include "session/SessionActivity.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// Marks each listed window open. An empty list leaves the default set, the same value the rows
// write as {}.
OpenWindows windows(std::initializer_list<LiveWindow> open) {
    OpenWindows result;
    for (LiveWindow window : open)
        result.set(window, true);
    return result;
}

// The actions a row switches on; everything else is off.
OfferedActions on(std::initializer_list<bool OfferedActions::*> actions) {
    OfferedActions offered;
    // Each entry is a pointer to one bool member, so a row names its flags directly and one helper
    // serves every flag.
    for (bool OfferedActions::*action : actions)
        offered.*action = true;
    return offered;
}

using A = OfferedActions;
constexpr auto tcp = GatewayModel::Vela3hTcp;
constexpr auto rtu = GatewayModel::Vela3hRtu;
constexpr auto config = WorkMode::Config;
constexpr auto debug = WorkMode::Debug;

// One case of the table. expected is the whole set of offers, so an extra flag fails the row as
// surely as a missing one, and name labels the failure.
struct Row {
    const char* name;
    WorkMode mode;
    GatewayModel model;
    OpenWindows open;
    bool running;
    OfferedActions expected;
};

// Across the rows, RTU gets serialSetting where TCP gets ethernetConfig, and in Debug mode also
// serialDebug. Debug drops download, upload and restore but adds showMemory, diagnose, modbusView
// and loopCheck. A running operation leaves nothing in Config and only modbusView in Debug.
TEST(ActionTable, OffersWhatTheModeWindowsAndOperationAllow) {
    // An open Diagnose, memory display or serial debug window turns off verify, findDevices,
    // changeGateway, loopCheck and the other live tools but keeps its own action on. An open
    // Modbus View leaves the offers of the idle TCP row unchanged.
    const std::vector<Row> rows = {
        {"config, idle, tcp", config, tcp, {}, false,
         on({&A::selectMode, &A::download, &A::upload, &A::verify, &A::findDevices, &A::gatewayBackups, &A::restore,
             &A::changeGateway, &A::ethernetConfig, &A::undo, &A::redo})},
        {"config, idle, rtu", config, rtu, {}, false,
         on({&A::selectMode, &A::download, &A::upload, &A::verify, &A::findDevices, &A::gatewayBackups, &A::restore,
             &A::changeGateway, &A::serialSetting, &A::undo, &A::redo})},
        {"config, running", config, tcp, {}, true, on({})},
        {"debug, idle, tcp", debug, tcp, {}, false,
         on({&A::selectMode, &A::verify, &A::findDevices, &A::gatewayBackups, &A::changeGateway, &A::showMemory, &A::diagnose,
             &A::modbusView, &A::loopCheck, &A::ethernetConfig, &A::undo, &A::redo})},
        {"debug, idle, rtu", debug, rtu, {}, false,
         on({&A::selectMode, &A::verify, &A::findDevices, &A::gatewayBackups, &A::changeGateway, &A::showMemory, &A::diagnose,
             &A::serialDebug, &A::modbusView, &A::loopCheck, &A::serialSetting, &A::undo, &A::redo})},
        {"debug, running", debug, tcp, {}, true, on({&A::modbusView})},
        // A running loop check holds the configuration link like any other operation.
        {"debug, loop check running", debug, rtu, {}, true, on({&A::modbusView})},
        {"debug, diagnose open", debug, rtu, windows({LiveWindow::Diagnose}), false,
         on({&A::selectMode, &A::gatewayBackups, &A::diagnose, &A::modbusView, &A::serialSetting, &A::undo,
             &A::redo})},
        {"debug, memory display open", debug, rtu, windows({LiveWindow::MemoryDisplay}), false,
         on({&A::selectMode, &A::gatewayBackups, &A::showMemory, &A::modbusView, &A::serialSetting, &A::undo,
             &A::redo})},
        {"debug, serial debug open", debug, rtu, windows({LiveWindow::SerialDebug}), false,
         on({&A::selectMode, &A::gatewayBackups, &A::serialDebug, &A::modbusView, &A::serialSetting, &A::undo,
             &A::redo})},
        {"debug, modbus view open", debug, tcp, windows({LiveWindow::ModbusView}), false,
         on({&A::selectMode, &A::verify, &A::findDevices, &A::gatewayBackups, &A::changeGateway, &A::showMemory, &A::diagnose,
             &A::modbusView, &A::loopCheck, &A::ethernetConfig, &A::undo, &A::redo})},
        // The one-channel model is offered what the three-channel TCP model is.
        {"config, idle, 1h", config, GatewayModel::Vela1hTcp, {}, false,
         on({&A::selectMode, &A::download, &A::upload, &A::verify, &A::findDevices, &A::gatewayBackups, &A::restore,
             &A::changeGateway, &A::ethernetConfig, &A::undo, &A::redo})},
        {"debug, idle, 1h", debug, GatewayModel::Vela1hTcp, {}, false,
         on({&A::selectMode, &A::verify, &A::findDevices, &A::gatewayBackups, &A::changeGateway, &A::showMemory, &A::diagnose,
             &A::modbusView, &A::loopCheck, &A::ethernetConfig, &A::undo, &A::redo})},
        // Back in Config mode with the memory display still open: nothing writes the gateway
        // under it (Restore included).
        {"config, memory display open", config, tcp, windows({LiveWindow::MemoryDisplay}), false,
         on({&A::selectMode, &A::gatewayBackups, &A::ethernetConfig, &A::undo, &A::redo})},
    };
    for (const Row& row : rows) {
        // Every row runs with serialDebugAllowed, canUndo and canRedo on, so undo and redo show up
        // whenever nothing blocks them. projectOpen keeps its default, which these rows treat as
        // an open project.
        ActionSituation situation;
        situation.mode = row.mode;
        situation.model = row.model;
        situation.open = row.open;
        situation.operationRunning = row.running;
        situation.serialDebugAllowed = true;
        situation.canUndo = true;
        situation.canRedo = true;
        // Both sets go through describe before they are compared, and the row's name is streamed
        // into any failure.
        EXPECT_EQ(describe(offeredActions(situation)), describe(row.expected)) << row.name;
    }
}

// Before the first project is made or opened, only what the model decides, the list of
// backups and the choice of gateway are offered, whatever the mode.
TEST(ActionTable, NothingTheModeDecidesBeforeTheFirstProject) {
    // Three models in each of the two modes. Vela1hTcp takes the TCP branch of the expectation and
    // gets ethernetConfig.
    for (const GatewayModel model : {tcp, rtu, GatewayModel::Vela1hTcp})
        for (const WorkMode mode : {config, debug}) {
            ActionSituation situation;
            situation.mode = mode;
            situation.model = model;
            situation.serialDebugAllowed = true;
            // Only projectOpen is turned off; undo and redo history stay at their defaults here.
            situation.projectOpen = false;
            const OfferedActions expected =
                on({&A::gatewayBackups, &A::changeGateway, model == rtu ? &A::serialSetting : &A::ethernetConfig});
            EXPECT_EQ(describe(offeredActions(situation)), describe(expected))
                << modelName(model) << (mode == debug ? " Debug" : " Config");
        }
}

// The application state alone: its mode, model and Modbus slave flag, nothing open.
TEST(ActionTable, TheStatesSituationIsItsModeAndModel) {
    AppState state;
    state.model = rtu;
    state.mode = debug;
    state.serialDebugAllowed = true;
    // situationOf reads only the state, so no windows come out open and no operation running.
    const ActionSituation situation = situationOf(state);
    EXPECT_EQ(situation.mode, debug);
    EXPECT_EQ(situation.model, rtu);
    EXPECT_TRUE(situation.serialDebugAllowed);
    EXPECT_TRUE(situation.projectOpen);
    EXPECT_EQ(situation.open, OpenWindows{});
    EXPECT_FALSE(situation.operationRunning);
    // The flags show the table's answer.
    const OfferedActions offered = offeredActions(situation);
    // In Debug on RTU with the slave flag set, this turns on mode selection, memory display,
    // diagnose and serial debug, and leaves download and upload off.
    showOfferedIn(offered, state);
    EXPECT_TRUE(state.canSelectMode && state.canShowMemory && state.canDiagnose && state.canSerialDebug);
    EXPECT_FALSE(state.canDownload || state.canUpload);
}

TEST(ActionTable, SerialDebugNeedsTheModbusSlave) {
    // Debug on RTU with all four flags off. The slave flag alone is then switched on, and then the
    // model alone is changed to TCP, showing that serialDebug needs both.
    ActionSituation situation{debug, rtu, {}, false, false, false, false};
    EXPECT_FALSE(offeredActions(situation).serialDebug);
    situation.serialDebugAllowed = true;
    EXPECT_TRUE(offeredActions(situation).serialDebug);
    situation.model = tcp;
    EXPECT_FALSE(offeredActions(situation).serialDebug);
}

TEST(ActionTable, UndoAndRedoFollowTheHistory) {
    // With only the undo history flag on, undo is offered and redo is not. Starting an operation
    // then hides undo even though there is history to undo.
    ActionSituation situation{config, tcp, {}, false, false, true, false};
    EXPECT_TRUE(offeredActions(situation).undo);
    EXPECT_FALSE(offeredActions(situation).redo);
    situation.operationRunning = true;
    EXPECT_FALSE(offeredActions(situation).undo);
}

// Each transition ends where the mode alone decides: closing a window, a verify, a restore,
// a failed or a stopped transfer.
TEST(ActionTable, EveryEndGivesBackWhatTheModeOffers) {
    // A named sequence of SessionActivity calls and the mode it runs in. Each sequence starts from
    // a fresh activity.
    struct Transition {
        const char* name;
        WorkMode mode;
        std::function<void(SessionActivity&)> steps;
    };
    const std::vector<Transition> transitions = {
        {"Diagnose closed", debug,
         [](SessionActivity& a) {
             // Diagnose's own upload starts and ends inside the open window. Only closing the
             // window afterwards gives back the mode's offers.
             a.windowOpened(LiveWindow::Diagnose);
             a.operationStarted(GatewayOperation::DiagnoseUpload);
             a.operationEnded();
             a.windowClosed(LiveWindow::Diagnose);
         }},
        {"memory display closed", debug,
         [](SessionActivity& a) {
             a.windowOpened(LiveWindow::MemoryDisplay);
             a.windowClosed(LiveWindow::MemoryDisplay);
         }},
        {"serial debug closed", debug,
         [](SessionActivity& a) {
             a.windowOpened(LiveWindow::SerialDebug);
             a.windowClosed(LiveWindow::SerialDebug);
         }},
        {"Modbus View closed", debug,
         [](SessionActivity& a) {
             a.windowOpened(LiveWindow::ModbusView);
             a.windowClosed(LiveWindow::ModbusView);
         }},
        {"verify in Debug mode", debug,
         [](SessionActivity& a) {
             a.operationStarted(GatewayOperation::Verify);
             a.operationEnded();
         }},
        {"verify in Config mode", config,
         [](SessionActivity& a) {
             a.operationStarted(GatewayOperation::Verify);
             a.operationEnded();
         }},
        {"restore", config,
         [](SessionActivity& a) {
             a.operationStarted(GatewayOperation::Restore);
             a.operationEnded();
         }},
        {"failed download", config,
         [](SessionActivity& a) {
             // operationEnded takes no outcome, so a failed download and a stopped upload end here
             // exactly as a finished one does.
             a.operationStarted(GatewayOperation::Download);
             a.operationEnded();
         }},
        {"stopped upload", config,
         [](SessionActivity& a) {
             a.operationStarted(GatewayOperation::Upload);
             a.operationEnded();
         }},
        {"loop check", debug,
         [](SessionActivity& a) {
             a.operationStarted(GatewayOperation::LoopCheck);
             a.operationEnded();
         }},
        {"scan in Debug mode", debug,
         [](SessionActivity& a) {
             a.operationStarted(GatewayOperation::Scan);
             a.operationEnded();
         }},
        {"scan in Config mode", config,
         [](SessionActivity& a) {
             a.operationStarted(GatewayOperation::Scan);
             a.operationEnded();
         }},
    };
    for (const GatewayModel model : {tcp, rtu, GatewayModel::Vela1hTcp}) {
        for (const Transition& transition : transitions) {
            SessionActivity activity;
            // The base is idle with no windows open. What the table offers for it before any
            // activity is the expected result after the steps.
            ActionSituation before{transition.mode, model, {}, false, true, false, false};
            const OfferedActions expected = offeredActions(before);
            transition.steps(activity);
            // situation(before) lays the activity's open windows and running state over the base.
            // Once every window is closed and every operation has ended, both must offer the same.
            EXPECT_EQ(describe(offeredActions(activity.situation(before))), describe(expected))
                << transition.name << " on " << modelName(model);
        }
    }
}

// Diagnose's own upload ends while Diagnose stays open: it still holds the link, so the
// transfers and the other live tools stay off until it closes.
TEST(ActionTable, DiagnosesUploadLeavesTheTransfersOffWhileItIsOpen) {
    // The upload has ended, but the activity still records the Diagnose window as open.
    for (const GatewayModel model : {tcp, rtu}) {
        SessionActivity activity;
        const ActionSituation base{debug, model, {}, false, true, false, false};
        activity.windowOpened(LiveWindow::Diagnose);
        activity.operationStarted(GatewayOperation::DiagnoseUpload);
        activity.operationEnded();
        const OfferedActions offered = offeredActions(activity.situation(base));
        EXPECT_FALSE(offered.download);
        EXPECT_FALSE(offered.upload);
        EXPECT_FALSE(offered.restore);
        EXPECT_FALSE(offered.showMemory);
        EXPECT_FALSE(offered.serialDebug);
        EXPECT_FALSE(offered.verify);
        EXPECT_TRUE(offered.diagnose); // brings the open window to the front
        activity.windowClosed(LiveWindow::Diagnose);
        // It is closing the window that gives showMemory back, not the end of the upload.
        EXPECT_TRUE(offeredActions(activity.situation(base)).showMemory);
    }
}

// While an operation runs, the window that started it is all there is: nothing else reaches
// the gateway.
TEST(ActionTable, ARunningOperationHoldsEverythingElse) {
    SessionActivity activity;
    // The base has undo and redo history, so undo being off below comes from the running operation
    // alone.
    const ActionSituation base{debug, tcp, {}, false, true, true, true};
    activity.operationStarted(GatewayOperation::Verify);
    EXPECT_TRUE(activity.running());
    const OfferedActions offered = offeredActions(activity.situation(base));
    EXPECT_FALSE(offered.diagnose);
    EXPECT_FALSE(offered.showMemory);
    EXPECT_FALSE(offered.verify);
    EXPECT_FALSE(offered.selectMode);
    EXPECT_FALSE(offered.undo);
    activity.operationEnded();
    EXPECT_FALSE(activity.running());
}

// A scan holds the link like a transfer: while it runs, no transfer, live window or other scan.
TEST(ActionTable, AScanHoldsTheLinkInBothModes) {
    for (const WorkMode mode : {config, debug}) {
        SessionActivity activity;
        const ActionSituation base{mode, rtu, {}, false, true, true, true};
        EXPECT_TRUE(offeredActions(activity.situation(base)).findDevices);
        // The scan is never ended here; each mode starts from its own fresh activity.
        activity.operationStarted(GatewayOperation::Scan);
        const OfferedActions offered = offeredActions(activity.situation(base));
        EXPECT_FALSE(offered.findDevices);
        EXPECT_FALSE(offered.download);
        EXPECT_FALSE(offered.verify);
        EXPECT_FALSE(offered.diagnose);
        EXPECT_FALSE(offered.showMemory);
        EXPECT_FALSE(offered.changeGateway);
        EXPECT_FALSE(offered.selectMode);
    }
}

} // namespace
} // namespace korvan
