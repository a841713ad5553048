#pragma once

#include "link/ProductComparison.h"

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
    LiveToolWindows(Session& session, GatewayController& gateway, ProjectController& projects, QWidget* window);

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
