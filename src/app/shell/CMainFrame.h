#pragma once

#include "link/ProductComparison.h"
#include "shell/MainActions.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

class QDockWidget;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSettings;
class QTabWidget;
class QToolBar;

namespace korvan::os {
class RecorderAttachment;
}

namespace korvan::gui {

class ActionController;
class CDlgCommandIOData;
class CDlgDiagnose;
class GatewayBackupsDialog;
class VerifyResultDialog;
class CDlgIEEE754FloatTrans;
class CDlgMemoryDisplay;
class ModbusViewWindow;
class DeviceScanWindow;
class LoopCheckWindow;
class CommissioningReportRun;
class CDlgSerialDebug2;
class CDlgPacketASCIITranslate;
class GatewayController;
class InfoPane;
class LinkTracePane;
class LiveToolWindows;
class NewsPane;
class ParameterGridView;
class ProjectController;
class ProjectTreePane;
class RegisterMapPane;
class Session;

// The main window: the menu bar and toolbar of every command, the project tree docked at the
// left, the parameter grid in the centre and the bottom pane with the "Info" and "News" tabs.
// It assembles the panes, the actions and their controllers; the commands run in the core.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 1024;
    static constexpr int MinimumHeight = 700;

    CMainFrame(Session& session, QSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    [[nodiscard]] const MainActions& actions() const { return actions_; }
    [[nodiscard]] ProjectController& projects() const { return *projects_; }
    [[nodiscard]] ActionController& actionController() const { return *controller_; }
    [[nodiscard]] ProjectTreePane* treePane() const { return tree_.pane; }
    [[nodiscard]] ParameterGridView* gridView() const { return gridView_; }
    [[nodiscard]] QPlainTextEdit* infoPane() const;
    [[nodiscard]] GatewayController& gatewayController() const { return *gateway_; }
    [[nodiscard]] LiveToolWindows& liveTools() const { return *liveTools_; }
    // The status bar's gateway: "Vela-3H-TCP 10.1.2.3", or "not signed in".
    [[nodiscard]] QLabel* gatewayLabel() const { return gatewayLabel_; }
    [[nodiscard]] QString gatewayText() const;
    [[nodiscard]] NewsPane* newsPane() const { return news_; }
    [[nodiscard]] QTabWidget* bottomTabs() const { return bottom_.pane; }
    [[nodiscard]] QToolBar* toolBar() const { return toolBar_; }
    [[nodiscard]] QDockWidget* treeDock() const { return tree_.dock; }
    [[nodiscard]] QDockWidget* bottomDock() const { return bottom_.dock; }
    [[nodiscard]] RegisterMapPane* registerMapPane() const { return registerMap_.pane; }
    [[nodiscard]] QDockWidget* registerMapDock() const { return registerMap_.dock; }
    // View / "Register Map": shows and hides the register map's pane.
    [[nodiscard]] QAction* registerMapAction() const;
    [[nodiscard]] QDockWidget* traceDock() const { return trace_.dock; }
    [[nodiscard]] LinkTracePane* tracePane() const { return trace_.pane; }
    [[nodiscard]] QMenu* recentFilesMenu() const { return recentMenu_; }
    [[nodiscard]] CDlgPacketASCIITranslate* packedAsciiWindow() const { return packedAscii_; }
    [[nodiscard]] CDlgIEEE754FloatTrans* floatWindow() const { return floatWindow_; }
    [[nodiscard]] CDlgDiagnose* diagnoseWindow() const;
    [[nodiscard]] CDlgCommandIOData* commandDataWindow() const;
    // The open memory display and serial debug assistant, if any.
    [[nodiscard]] CDlgMemoryDisplay* memoryDisplay() const;
    [[nodiscard]] CDlgSerialDebug2* serialDebugWindow() const;
    // Where the download's backups go and Gateway Backups looks (the user's data folder's
    // by default).
    void setBackupFolder(const QString& folder);
    [[nodiscard]] const QString& backupFolder() const;
    // The last verify's result window and the open Gateway Backups window, if any.
    [[nodiscard]] VerifyResultDialog* verifyResultWindow() const;
    [[nodiscard]] GatewayBackupsDialog* backupsWindow() const;
    // The Modbus View, once it was opened.
    [[nodiscard]] ModbusViewWindow* modbusViewWindow() const;
    // Tool / "Loop Check", once it was opened.
    [[nodiscard]] LoopCheckWindow* loopCheckWindow() const;
    // File / "Commissioning Report…": the gateway's reading and the writing of the report.
    [[nodiscard]] CommissioningReportRun& reportRun() const { return *reportRun_; }
    // Find Devices, once it was opened.
    [[nodiscard]] DeviceScanWindow* deviceScanWindow() const;
    // File / Import Instrument List… for the file at `path`, without the file dialog.
    bool importInstrumentList(const std::string& path);

Q_SIGNALS:
    // The window closed after the document agreed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A pane in a dock of its own.
    template <class Pane> struct Docked {
        Pane* pane = nullptr;
        QDockWidget* dock = nullptr;
    };

    void buildMenus();
    void buildToolBar();
    void buildPanes();
    void buildStatusBar();
    void connectPanes();
    void connectCommands();
    void refreshRecentFiles();
    void showProjectReplaced(bool reselect);
    // Whatever reads the project waits while a transfer rewrites it.
    void holdProjectReaders(bool held);
    void placeOnScreen();
    // The converter windows (created once, hidden, shown by their commands) and the grid's
    // Advanced Configuration dialog.
    void buildToolWindows();
    void ethernetConfig();
    void refreshHistoryActions();
    void showGateway();
    // A verify's difference, shown in the tree.
    void showDifference(const DifferenceTarget& target);

    void selectMode();
    void autoMapping();
    void autoMappingAligned();
    void conflictDetect();
    void plcLayout();
    void lengthsFromCatalogue();
    void exportExcel();
    void serialSetting();
    void findDevices();
    void importInstruments();
    void loopCheck();
    void commissioningReport();

    Session& session_;
    QSettings& settings_;
    MainActions actions_;
    Docked<ProjectTreePane> tree_;
    ParameterGridView* gridView_ = nullptr;
    // The bottom pane: the "Info" and "News" tabs.
    Docked<QTabWidget> bottom_;
    InfoPane* info_ = nullptr;
    NewsPane* news_ = nullptr;
    Docked<RegisterMapPane> registerMap_;
    Docked<LinkTracePane> trace_;
    QToolBar* toolBar_ = nullptr;
    QLabel* gatewayLabel_ = nullptr;
    // Every exchange of the gateway windows goes to the Link Trace while the window lives.
    std::unique_ptr<os::RecorderAttachment> traceAttachment_;
    QMenu* recentMenu_ = nullptr;
    QList<QMenu*> menus_;
    ProjectController* projects_ = nullptr;
    GatewayController* gateway_ = nullptr;
    LiveToolWindows* liveTools_ = nullptr;
    ActionController* controller_ = nullptr;
    CDlgPacketASCIITranslate* packedAscii_ = nullptr;
    CDlgIEEE754FloatTrans* floatWindow_ = nullptr;
    QPointer<DeviceScanWindow> deviceScan_;
    QPointer<LoopCheckWindow> loopCheck_;
    CommissioningReportRun* reportRun_ = nullptr;
};

} // namespace korvan::gui
