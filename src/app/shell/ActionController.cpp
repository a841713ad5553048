/*
 * Pushes enabled states onto the shared actions. The tree's six commands take the tree's enable
 * flags; every other controlled action takes its field of an offered-actions table. refresh runs
 * once when the controller is built, and again each time a signal connected to it fires. Each run
 * ends with refreshed, so that whatever depends on the actions' state can follow it.
 */
#include "shell/ActionController.h"

#include "app/TreeEnableFlags.h"

#include <QAction>

namespace korvan::gui {
namespace {

// A null action is skipped, so a ControlledActions with members left unset is accepted as it is.
void enable(QAction* action, bool enabled) {
    if (action != nullptr)
        action->setEnabled(enabled);
}

} // namespace

ActionController::ActionController(const ControlledActions& actions, const AppState& state,
                                   const TreeEnableFlags& tree, QObject* parent)
    : QObject(parent), actions_(actions), state_(state), tree_(tree) {
    // Applied at once, so no action shows Qt's default enabled state before the first signal
    // arrives.
    refresh();
}

void ActionController::refresh() {
    // The tree's six follow the selection; every other action the core's table decides.
    const TreeEnableFlags& tree = tree_;
    enable(actions_.addNode, tree.addNode);
    enable(actions_.deleteNode, tree.deleteNode);
    enable(actions_.copyNode, tree.copyNode);
    enable(actions_.pasteNode, tree.pasteNode);
    enable(actions_.addCommand, tree.addCommand);
    enable(actions_.deleteCommand, tree.deleteCommand);
    // Until setOffered supplies a function, the table is computed from the application state's
    // situation alone. Once a function is given, its result decides every action from here down.
    const OfferedActions table = offered_ ? offered_() : offeredActions(situationOf(state_));
    enable(actions_.serialSetting, table.serialSetting);
    enable(actions_.ethernetConfig, table.ethernetConfig);
    enable(actions_.upload, table.upload);
    enable(actions_.download, table.download);
    enable(actions_.selectMode, table.selectMode);
    enable(actions_.showMemory, table.showMemory);
    enable(actions_.diagnose, table.diagnose);
    enable(actions_.serialDebug, table.serialDebug);
    enable(actions_.modbusView, table.modbusView);
    enable(actions_.verify, table.verify);
    enable(actions_.gatewayBackups, table.gatewayBackups);
    enable(actions_.changeGateway, table.changeGateway);
    enable(actions_.undo, table.undo);
    enable(actions_.redo, table.redo);
    enable(actions_.loopCheck, table.loopCheck);
    enable(actions_.findDevices, table.findDevices);
    Q_EMIT refreshed();
}

} // namespace korvan::gui
