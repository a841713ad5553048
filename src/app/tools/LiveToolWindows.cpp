/*
 * Opens and tracks the live gateway windows for the main window. Diagnose and its command I/O data
 * window are created once in the constructor and reused; the Modbus View is created on first use
 * and kept; the memory display and the serial debug assistant are created fresh by openFresh and
 * deleted after they close. Each opening calls windowOpened on the session's activity and each
 * closing calls windowClosed, through showClosed. flagsChanged follows each change so the actions
 * can follow.
 */
#include "tools/LiveToolWindows.h"

#include "gateway/GatewayController.h"
#include "model/CProductTarn.h"
#include "shell/ProjectController.h"
#include "shell/Session.h"
#include "support/JobWorker.h"
#include "tools/CDlgCommandIOData.h"
#include "tools/CDlgDiagnose.h"
#include "tools/CDlgMemoryDisplay.h"
#include "tools/CDlgSerialDebug2.h"
#include "tools/ModbusViewWindow.h"

#include <QWidget>

namespace korvan::gui {

LiveToolWindows::LiveToolWindows(Session& session, GatewayController& gateway, ProjectController& projects,
                                 QWidget* window)
    : QObject(window), session_(session), gateway_(gateway), projects_(projects), window_(window) {
    // Diagnose and the command I/O data window it shows, created once and hidden.
    commandData_ = new CDlgCommandIOData(session_.prompt(), window_);
    diagnose_ = new CDlgDiagnose(session_, commandData_, window_);
    connect(diagnose_, &CDlgDiagnose::closed, this, [this] { showClosed(LiveWindow::Diagnose); });
    connect(diagnose_, &CDlgDiagnose::openAsProjectRequested, this, [this] {
        // Raised only when the project controller took the gateway's configuration.
        if (projects_.takeGatewayConfiguration(diagnose_->product()))
            diagnose_->raise();
    });
}

CDlgMemoryDisplay* LiveToolWindows::memoryDisplay() const {
    return memoryDisplay_;
}

CDlgSerialDebug2* LiveToolWindows::serialDebugWindow() const {
    return serialDebug_;
}

ModbusViewWindow* LiveToolWindows::modbusViewWindow() const {
    return modbusView_;
}

void LiveToolWindows::showClosed(LiveWindow kind) {
    session_.activity.windowClosed(kind);
    Q_EMIT flagsChanged();
}

template <class Window, class Start>
void LiveToolWindows::openFresh(QPointer<Window>& open, LiveWindow kind, Start start) {
    // The QPointer turns null once its window is deleted. A window that still exists but is hidden
    // is replaced by a new one.
    if (open && open->isVisible()) {
        open->present();
        return;
    }
    auto* window = new Window(session_, window_);
    open = window;
    session_.activity.windowOpened(kind);
    connect(window, &Window::closed, this, [this, window, kind] {
        showClosed(kind);
        // Closing gives the activity back at once, but the window is deleted only once its worker
        // is idle.
        deleteWhenIdle(window, *window->worker());
    });
    Q_EMIT flagsChanged();
    // If start fails, the opening is given back and the window is deleted later; flagsChanged is
    // then emitted a second time.
    if (!start(*window)) {
        session_.activity.windowClosed(kind);
        window->deleteLater();
    }
    Q_EMIT flagsChanged();
}

void LiveToolWindows::showMemory() {
    if (!gateway_.offered().showMemory)
        return;
    openFresh(memoryDisplay_, LiveWindow::MemoryDisplay,
              [this](CDlgMemoryDisplay& window) { return window.start(gateway_.signedInChoosers()); });
}

void LiveToolWindows::diagnose() {
    // An open Diagnose holds the link: it is brought to the front, not opened twice.
    if (diagnose_->isVisible()) {
        diagnose_->raise();
        diagnose_->activateWindow();
        return;
    }
    if (!gateway_.offered().diagnose)
        return;
    session_.activity.windowOpened(LiveWindow::Diagnose);
    Q_EMIT flagsChanged();
    // The upload gives the commands the keys the gateway knows them by: into a product of
    // Diagnose's own, so the project, its file and its history stay as they are.
    std::unique_ptr<CProductTarn> gateway = gateway_.uploadForDiagnose();
    if (!gateway) {
        // A failed upload gives back the opening counted just above.
        showClosed(LiveWindow::Diagnose);
        return;
    }
    diagnose_->start(std::move(gateway));
    // If start left the window hidden and its worker idle, nothing holds the link, so the opening
    // is given back.
    if (!diagnose_->isVisible() && !diagnose_->worker().busy())
        session_.activity.windowClosed(LiveWindow::Diagnose);
    Q_EMIT flagsChanged();
}

void LiveToolWindows::modbusView() {
    if (!gateway_.offered().modbusView)
        return;
    // One window for the run: it keeps its address, interval and trend between openings.
    if (!modbusView_) {
        modbusView_ = new ModbusViewWindow(session_, window_);
        connect(modbusView_, &ModbusViewWindow::closed, this, [this] { showClosed(LiveWindow::ModbusView); });
        connect(modbusView_, &ModbusViewWindow::differenceActivated, this,
                &LiveToolWindows::differenceActivated);
    }
    session_.activity.windowOpened(LiveWindow::ModbusView);
    modbusView_->present();
    Q_EMIT flagsChanged();
}

void LiveToolWindows::serialDebug() {
    if (!gateway_.offered().serialDebug)
        return;
    openFresh(serialDebug_, LiveWindow::SerialDebug, [this](CDlgSerialDebug2& window) {
        // This window gets only the serial port of the signed-in choosers.
        return window.start(gateway_.signedInChoosers().serialPort);
    });
}

} // namespace korvan::gui
