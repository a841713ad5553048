#pragma once

#include "gateway/CDlgupdown.h"
#include "link/ProductComparison.h"
#include "shell/MainActions.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

class QDockWidget;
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
class CDlgGatewayBackups;
class CDlgVerifyResult;
class CDlgIEEE754FloatTrans;
class CDlgMemoryDisplay;
class CDlgModbusView;
class DeviceScanWindow;
class LoopCheckWindow;
class CDlgSerialDebug2;
class CDlgPacketASCIITranslate;
class LinkTracePane;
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
    [[nodiscard]] ProjectTreePane* treePane() const { return treePane_; }
    [[nodiscard]] ParameterGridView* gridView() const { return gridView_; }
    [[nodiscard]] QPlainTextEdit* infoPane() const { return info_; }
    [[nodiscard]] NewsPane* newsPane() const { return news_; }
    [[nodiscard]] QTabWidget* bottomTabs() const { return tabs_; }
    [[nodiscard]] QToolBar* toolBar() const { return toolBar_; }
    [[nodiscard]] QDockWidget* treeDock() const { return treeDock_; }
    [[nodiscard]] QDockWidget* bottomDock() const { return bottomDock_; }
    [[nodiscard]] RegisterMapPane* registerMapPane() const { return registerMap_; }
    [[nodiscard]] QDockWidget* registerMapDock() const { return registerMapDock_; }
    // View / "Register Map": shows and hides the register map's pane.
    [[nodiscard]] QAction* registerMapAction() const;
    [[nodiscard]] QDockWidget* traceDock() const { return traceDock_; }
    [[nodiscard]] LinkTracePane* tracePane() const { return tracePane_; }
    [[nodiscard]] QMenu* recentFilesMenu() const { return recentMenu_; }
    [[nodiscard]] CDlgPacketASCIITranslate* packedAsciiWindow() const { return packedAscii_; }
    [[nodiscard]] CDlgIEEE754FloatTrans* floatWindow() const { return floatWindow_; }
    [[nodiscard]] CDlgDiagnose* diagnoseWindow() const { return diagnose_; }
    [[nodiscard]] CDlgCommandIOData* commandDataWindow() const { return commandData_; }
    // The open memory display and serial debug assistant, if any.
    [[nodiscard]] CDlgMemoryDisplay* memoryDisplay() const;
    [[nodiscard]] CDlgSerialDebug2* serialDebugWindow() const;
    // Where the download's backups go and Gateway Backups looks (the user's data folder's
    // by default).
    void setBackupFolder(const QString& folder) { backupFolder_ = folder; }
    [[nodiscard]] const QString& backupFolder() const { return backupFolder_; }
    // The last verify's result window and the open Gateway Backups window, if any.
    [[nodiscard]] CDlgVerifyResult* verifyResultWindow() const;
    [[nodiscard]] CDlgGatewayBackups* backupsWindow() const;
    // The Modbus View, once it was opened.
    [[nodiscard]] CDlgModbusView* modbusViewWindow() const;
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
    void buildMenus();
    void buildToolBar();
    void buildPanes();
    void connectPanes();
    void connectCommands();
    void refreshRecentFiles();
    void showProjectReplaced(bool reselect);
    // The Info pane: the grid's annotation, and under a selected channel its poll budget.
    void setAnnotation(const QString& text);
    void showInfo();
    // Whatever reads the project waits while a transfer rewrites it.
    void holdProjectReaders(bool held);
    void placeOnScreen();
    // The converter windows (created once, hidden, shown by their commands) and the grid's
    // Advanced Configuration dialog.
    void buildToolWindows();
    void ethernetConfig();

    // Undo and redo, then the tree, the grid and the selection show the changed item.
    void undo();
    void redo();
    void showHistoryStep();
    void refreshHistoryActions();

    void selectMode();
    void autoMapping();
    void autoMappingAligned();
    void conflictDetect();
    void plcLayout();
    void lengthsFromCatalogue();
    void exportExcel();
    void upload();
    void download();
    void serialSetting();
    // True when an upload or download was attempted (it ended done or failed, not cancelled).
    bool runTransfer(bool upload);
    [[nodiscard]] CDlgupdown::Choosers transferChoosers() const;
    void verify();
    void gatewayBackups();
    // Downloads a backup file into the gateway (the open project stays as it is).
    void restoreBackup(const QString& path);
    // The differences a verify found, or that the gateway holds the project.
    void showVerifyResult(const std::vector<ProductDifference>& differences, const QString& backup);
    void selectDifference(const DifferenceTarget& target);
    void showMemory();
    void diagnose();
    void serialDebug();
    void modbusView();
    void findDevices();
    void importInstruments();
    void loopCheck();
    void commissioningReport();

    Session& session_;
    QSettings& settings_;
    QString backupFolder_;
    MainActions actions_;
    ProjectTreePane* treePane_ = nullptr;
    ParameterGridView* gridView_ = nullptr;
    QPlainTextEdit* info_ = nullptr;
    NewsPane* news_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QDockWidget* treeDock_ = nullptr;
    QDockWidget* bottomDock_ = nullptr;
    RegisterMapPane* registerMap_ = nullptr;
    QDockWidget* registerMapDock_ = nullptr;
    QString annotation_;
    bool transferring_ = false;
    QDockWidget* traceDock_ = nullptr;
    LinkTracePane* tracePane_ = nullptr;
    // Every exchange of the gateway windows goes to the Link Trace while the window lives.
    std::unique_ptr<os::RecorderAttachment> traceAttachment_;
    QMenu* recentMenu_ = nullptr;
    QList<QMenu*> menus_;
    ProjectController* projects_ = nullptr;
    ActionController* controller_ = nullptr;
    CDlgPacketASCIITranslate* packedAscii_ = nullptr;
    CDlgIEEE754FloatTrans* floatWindow_ = nullptr;
    CDlgCommandIOData* commandData_ = nullptr;
    CDlgDiagnose* diagnose_ = nullptr;
    QPointer<CDlgMemoryDisplay> memoryDisplay_;
    QPointer<CDlgSerialDebug2> serialDebug_;
    QPointer<CDlgVerifyResult> verifyResult_;
    QPointer<CDlgGatewayBackups> backupsWindow_;
    QPointer<CDlgModbusView> modbusView_;
    QPointer<DeviceScanWindow> deviceScan_;
    QPointer<LoopCheckWindow> loopCheck_;
};

} // namespace korvan::gui
