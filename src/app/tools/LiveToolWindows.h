#pragma once

#include "link/ProductComparison.h"
#include "session/ActionTable.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace korvan::gui {

class CDlgCommandIOData;
class CDlgDiagnose;
class CDlgMemoryDisplay;
class ModbusViewWindow;
class CDlgSerialDebug2;
class GatewayController;
class ProjectController;
class Session;

// Opens the live windows (Diagnose, the memory display, the serial debug assistant and the
// Modbus View) over the session's gateway, and tells the session's activity which of them are
// open: the actions follow from the core's table, and a window's closing gives back what its
// opening held.
class LiveToolWindows : public QObject {
    Q_OBJECT
public:
    LiveToolWindows(Session& session, GatewayController& gateway, ProjectController& projects,
                    QWidget* window);

    void showMemory();
    void diagnose();
    void serialDebug();
    void modbusView();

    [[nodiscard]] CDlgDiagnose* diagnoseWindow() const { return diagnose_; }
    [[nodiscard]] CDlgCommandIOData* commandDataWindow() const { return commandData_; }
    [[nodiscard]] CDlgMemoryDisplay* memoryDisplay() const;
    [[nodiscard]] CDlgSerialDebug2* serialDebugWindow() const;
    [[nodiscard]] ModbusViewWindow* modbusViewWindow() const;

Q_SIGNALS:
    void flagsChanged();
    // A difference between the gateway's configuration and the project, activated in the
    // Modbus View's list: the tree shows it.
    void differenceActivated(const korvan::DifferenceTarget& target);

private:
    // The window of `kind` has closed: the activity and the actions say so.
    void showClosed(LiveWindow kind);
    // Opens a fresh window of a kind that closes for good (the memory display, the serial
    // debug assistant), or brings the open one to the front. `start` runs its opening steps
    // (false: it closed at once); a closed window goes once its last exchange has ended.
    template <class Window, class Start> void openFresh(QPointer<Window>& open, LiveWindow kind, Start start);

    Session& session_;
    GatewayController& gateway_;
    ProjectController& projects_;
    QWidget* window_;
    CDlgCommandIOData* commandData_ = nullptr;
    CDlgDiagnose* diagnose_ = nullptr;
    QPointer<CDlgMemoryDisplay> memoryDisplay_;
    QPointer<CDlgSerialDebug2> serialDebug_;
    QPointer<ModbusViewWindow> modbusView_;
};

} // namespace korvan::gui
