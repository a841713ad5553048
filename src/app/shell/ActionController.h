#pragma once

#include "session/ActionTable.h"

#include <QObject>
#include <functional>

class QAction;

namespace korvan {
struct AppState;
struct TreeEnableFlags;
} // namespace korvan

namespace korvan::gui {

// The actions whose enabled state the core's rules decide. Each QAction is shared by the
// menu, the toolbar and the tree's context menu, so the three never disagree. An action
// left null is skipped.
struct ControlledActions {
    QAction* addNode = nullptr;
    QAction* deleteNode = nullptr;
    QAction* copyNode = nullptr;
    QAction* pasteNode = nullptr;
    QAction* addCommand = nullptr;
    QAction* deleteCommand = nullptr;
    QAction* serialSetting = nullptr;
    QAction* ethernetConfig = nullptr;
    QAction* upload = nullptr;
    QAction* download = nullptr;
    QAction* selectMode = nullptr;
    QAction* showMemory = nullptr;
    QAction* diagnose = nullptr;
    QAction* serialDebug = nullptr;
    QAction* modbusView = nullptr;
    QAction* verify = nullptr;
    QAction* gatewayBackups = nullptr;
    QAction* changeGateway = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* loopCheck = nullptr;
    QAction* findDevices = nullptr;
};

// Applies the core's action table and the tree's enable flags to the actions, whenever
// refresh() is called after they may have changed. Until the session's table is given, the
// table is asked about the application state's mode and model alone.
class ActionController : public QObject {
    Q_OBJECT
public:
    ActionController(const ControlledActions& actions, const AppState& state, const TreeEnableFlags& tree,
                     QObject* parent = nullptr);

    // The core's action table for the session's activity: once given, it decides every
    // gateway, mode and history action (the tree's six keep the tree's flags).
    void setOffered(std::function<OfferedActions()> offered) { offered_ = std::move(offered); }

public Q_SLOTS:
    void refresh();

Q_SIGNALS:
    // After every refresh: what else follows the state (the history's entries) follows it.
    void refreshed();

private:
    ControlledActions actions_;
    const AppState& state_;
    const TreeEnableFlags& tree_;
    std::function<OfferedActions()> offered_;
};

} // namespace korvan::gui
