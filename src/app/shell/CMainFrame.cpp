/*
 * The main window. It creates the project, gateway and action controllers, the live tool windows
 * and the report run. It then builds the panes, toolbar, menus, status bar and tool windows, and
 * connects the actions' triggers and the panes' signals. ActionController is the hub: nearly every
 * pane, controller and dialog ends its work with refresh(), and refreshed then updates the history
 * actions, the register map and the info pane. The build steps must run in their order, because
 * each later step uses members created by an earlier one.
 */
#include "shell/CMainFrame.h"

#include "app/AppState.h"
#include "app/ProjectDocument.h"
#include "app/ReportTrace.h"
#include "export/SpreadsheetExport.h"
#include "gateway/CDlgSetSrialPort.h"
#include "gateway/CommissioningReportFile.h"
#include "gateway/GatewayBackupsDialog.h"
#include "gateway/GatewayController.h"
#include "gateway/LinkTracePane.h"
#include "gateway/VerifyResultDialog.h"
#include "help/HelpAndAbout.h"
#include "help/HelpKey.h"
#include "help/NewsPane.h"
#include "mapping/AutoMapping.h"
#include "mapping/CommandSelectionDialog.h"
#include "mapping/ConflictDialog.h"
#include "mapping/PlcLayoutDialog.h"
#include "mapping/PollBudget.h"
#include "mapping/RegisterMapPane.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "network/CEthernetConfig.h"
#include "os/ExchangeRecorder.h"
#include "os/FileSystem.h"
#include "project/InfoPane.h"
#include "project/ParameterGridView.h"
#include "project/ProjectTreePane.h"
#include "shell/ActionController.h"
#include "shell/CDlgSelectMode.h"
#include "shell/ProjectController.h"
#include "shell/Session.h"
#include "support/PictureView.h"
#include "tools/CDlgCommandIOData.h"
#include "tools/CDlgDiagnose.h"
#include "tools/CDlgIEEE754FloatTrans.h"
#include "tools/CDlgMemoryDisplay.h"
#include "tools/CDlgPacketASCIITranslate.h"
#include "tools/CDlgSerialDebug2.h"
#include "tools/DeviceScanWindow.h"
#include "tools/LiveToolWindows.h"
#include "tools/LoopCheckWindow.h"
#include "tools/ModbusViewWindow.h"
#include "tools/dlgSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace korvan::gui {
namespace {

// Both docking panes carry this caption, seen when a pane floats.
constexpr const char* paneCaption = "MY Control";
// Each button is as wide as its label needs, so that all sixteen fit on a window of the
// smallest width at once.
constexpr int toolButtonMinimumWidth = 56;
// The fixed height of every toolbar button, in pixels.
constexpr int toolButtonHeight = 60;
// Pixels added to a label's measured width, so that neighbouring labels do not touch.
constexpr int toolButtonLabelGap = 12;
// The tree dock's initial width in pixels.
constexpr int treePaneWidth = 250;
// The bottom pane's initial height, which it also gets back whenever the register map is shown.
constexpr int bottomPaneHeight = 240;
// The register map's height when it is shown docked from the View menu.
constexpr int registerMapPaneHeight = 320;

// The style hint lets Qt fall back to some serif face where this family is not installed.
QFont timesNewRoman(double points) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(points);
    return font;
}

// The dock takes `content` as its widget. The caption defaults to the shared pane caption, and
// only the Link Trace passes its own.
QDockWidget* makeDock(const QString& name, QWidget* content, QWidget* parent,
                      const QString& caption = QString::fromUtf8(paneCaption)) {
    auto* dock = new QDockWidget(caption, parent);
    dock->setObjectName(name);
    dock->setWidget(content);
    return dock;
}

} // namespace

// projects_ has to exist before gateway_, which receives *projects_. controller_ holds references
// to the session's state and tree flags, so the session must outlive this window.
CMainFrame::CMainFrame(Session& session, QSettings& settings, QWidget* parent)
    : QMainWindow(parent), session_(session), settings_(settings), actions_(createMainActions(this)) {
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(QString::fromUtf8(ProjectDocument::StartCaption));
    setWindowIcon(pictureIcon(QStringLiteral(":/icons/korvan.svg")));
    setMinimumSize(MinimumWidth, MinimumHeight);

    projects_ = new ProjectController(session, settings, this);
    gateway_ = new GatewayController(session, settings, *projects_, this);
    controller_ =
        new ActionController(actions_.controlled(), session.state, session.tree.enableFlags(), this);
    // Every refresh takes its table from the gateway controller and shows it in the session state
    // through showOfferedIn before the actions are enabled from it.
    controller_->setOffered([this] {
        const OfferedActions offered = gateway_->offered();
        showOfferedIn(offered, session_.state);
        return offered;
    });
    liveTools_ = new LiveToolWindows(session, *gateway_, *projects_, this);
    connect(liveTools_, &LiveToolWindows::flagsChanged, controller_, &ActionController::refresh);
    connect(liveTools_, &LiveToolWindows::differenceActivated, this, &CMainFrame::showDifference);
    reportRun_ = new CommissioningReportRun(session, this);
    // The report run signs in through the gateway controller, over whichever widget it passes.
    reportRun_->setSignIn([this](QWidget* over) { return gateway_->ensureSignedIn(over); });
    connect(reportRun_, &CommissioningReportRun::activityChanged, controller_, &ActionController::refresh);
    // A run that ends with a problem reports "path: problem". An empty problem means success, and
    // nothing is shown.
    connect(reportRun_, &CommissioningReportRun::finished, this,
            [this](const QString& path, const QString& problem) {
                if (!problem.isEmpty())
                    session_.prompt().message(QStringLiteral("%1: %2").arg(path, problem).toStdString());
            });

    // The order matters. connectPanes uses the panes from buildPanes, and buildMenus uses the
    // toolbar's and the docks' toggle actions. refreshRecentFiles fills the menu that buildMenus
    // created, and buildStatusBar needs gateway_.
    buildPanes();
    buildToolBar();
    buildMenus();
    connectPanes();
    connectCommands();
    buildToolWindows();
    buildStatusBar();
    refreshRecentFiles();
    placeOnScreen();
    // One last refresh after all the wiring, so that every action starts out agreeing with the
    // state.
    controller_->refresh();
    new HelpKey(this, session_.prompt());
}

CMainFrame::~CMainFrame() = default;

QPlainTextEdit* CMainFrame::infoPane() const {
    return info_;
}

namespace {

// One trace for the program's whole run: an exchange still finishing on a worker thread
// while a window closes records into it safely.
LinkTrace& programTrace() {
    // A function-local static is constructed once, on first use, and lives until the program
    // exits, so it outlives every pane that records into it.
    static LinkTrace trace;
    return trace;
}

} // namespace

void CMainFrame::buildPanes() {
    tree_.pane = new ProjectTreePane(session_, this);
    tree_.pane->setAccessibleName(QStringLiteral("Project tree"));
    // These are the same QAction objects used by the menus and the toolbar, so the context menu
    // shares their enabled state.
    tree_.pane->setContextActions(actions_.treeContext());
    tree_.pane->setCommandChooser(commandChooser(this, session_.prompt()));
    tree_.dock = makeDock(QStringLiteral("treePane"), tree_.pane, this);
    addDockWidget(Qt::LeftDockWidgetArea, tree_.dock);

    gridView_ = new ParameterGridView(session_, this);
    gridView_->setAccessibleName(QStringLiteral("Parameters"));
    setCentralWidget(gridView_);

    bottom_.pane = new QTabWidget(this);
    // The info pane gets a function instead of a copy, so it reads the tree's current selection
    // each time it asks.
    info_ = new InfoPane([this] { return session_.tree.selection(); }, bottom_.pane);
    news_ = new NewsPane(session_.state, bottom_.pane);
    news_->setAccessibleName(QStringLiteral("News"));
    bottom_.pane->addTab(info_, QStringLiteral("Info"));
    bottom_.pane->addTab(news_, QStringLiteral("News"));
    // The News tab is in front at start; clicking a grid cell brings Info to the front.
    bottom_.pane->setCurrentWidget(news_);
    bottom_.dock = makeDock(QStringLiteral("bottomPane"), bottom_.pane, this);

    // The register map spans the grid above the bottom pane, hidden until View shows it.
    registerMap_.pane = new RegisterMapPane(session_, this);
    registerMap_.pane->setAccessibleName(QStringLiteral("Register Map"));
    registerMap_.dock = makeDock(QStringLiteral("registerMapPane"), registerMap_.pane, this);
    registerMap_.dock->setWindowTitle(QStringLiteral("Register Map"));
    // Both docks go in the bottom area, stacked vertically. The map is added first, so it sits
    // above the bottom pane.
    addDockWidget(Qt::BottomDockWidgetArea, registerMap_.dock, Qt::Vertical);
    addDockWidget(Qt::BottomDockWidgetArea, bottom_.dock, Qt::Vertical);

    // Held in a unique_ptr, so the attachment to the program-wide trace lasts exactly as long as
    // this window.
    traceAttachment_ = std::make_unique<os::RecorderAttachment>(&programTrace());
    trace_.pane = new LinkTracePane(programTrace(), this);
    trace_.dock = makeDock(QStringLiteral("traceDock"), trace_.pane, this, QStringLiteral("Link Trace"));
    // A tab beside the bottom pane, so that its rows get the window's whole width; shown, it
    // comes to the front.
    tabifyDockWidget(bottom_.dock, trace_.dock);
    // Hidden at start; the View menu's Link Trace entry shows it.
    trace_.dock->hide();
    // A zero-delay timer defers raise() until the event loop has finished showing the dock, by
    // which time its tab exists.
    connect(trace_.dock->toggleViewAction(), &QAction::toggled, trace_.dock, [this](bool shown) {
        // The tab exists only once the dock is visible: raise it after the show is done.
        if (shown)
            QTimer::singleShot(0, trace_.dock, [this] { trace_.dock->raise(); });
    });

    // The tree pane reaches down to the window's bottom; the bottom pane spans the grid. The
    // map is hidden first: hidden after the sizing, it would leave its height to the bottom pane.
    registerMap_.dock->hide();
    // Giving the bottom-left corner to the left area lets the tree dock run the window's full
    // height.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    resizeDocks({tree_.dock}, {treePaneWidth}, Qt::Horizontal);
    resizeDocks({bottom_.dock}, {bottomPaneHeight}, Qt::Vertical);
    // Shown from the View menu, the map takes its height from the bottom pane and the grid.
    connect(registerMap_.dock->toggleViewAction(), &QAction::triggered, this, [this](bool shown) {
        // Connected to triggered, which fires when the user picks the menu entry. A floating map
        // keeps its own size, so only a docked map is resized.
        if (shown && !registerMap_.dock->isFloating())
            resizeDocks({registerMap_.dock, bottom_.dock}, {registerMapPaneHeight, bottomPaneHeight},
                        Qt::Vertical);
    });
}

QAction* CMainFrame::registerMapAction() const {
    return registerMap_.dock->toggleViewAction();
}

void CMainFrame::buildToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Tool Box"), this);
    toolBar_->setObjectName(QStringLiteral("toolBox"));
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setFont(timesNewRoman(9.2));
    addToolBar(Qt::TopToolBarArea, toolBar_);
    const QList<QAction*> buttons = actions_.toolBar();
    // With these indices the list splits into groups of 3, 4, 2, 3 and 3 buttons, followed by the
    // rest from index 15 onward.
    for (int i = 0; i < buttons.size(); ++i) {
        // Groups: file, tree, transfer, mapping and export, debug tools, mode.
        if (i == 3 || i == 7 || i == 9 || i == 12 || i == 15)
            toolBar_->addSeparator();
        QAction* action = buttons[i];
        toolBar_->addAction(action);
        // qobject_cast yields null when the widget is missing or is not a QToolButton, and sizing
        // is then skipped.
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action))) {
            // Squeezed on a narrow window, labels would run into each other: keep a gap.
            const int labelWidth = QFontMetrics(toolBar_->font()).horizontalAdvance(action->iconText());
            // Example: a label measured at 80 pixels gives a minimum of 92; one at 30 pixels gives
            // 42, which is raised to the floor of 56.
            button->setMinimumWidth(std::max(toolButtonMinimumWidth, labelWidth + toolButtonLabelGap));
            button->setFixedHeight(toolButtonHeight);
            button->setAccessibleName(action->iconText());
        }
    }
}

void CMainFrame::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File(&F)"));
    file->addActions(actions_.fileMenu());
    file->addSeparator();
    // Left empty here; refreshRecentFiles fills it.
    recentMenu_ = file->addMenu(QStringLiteral("Recent Files"));
    file->addSeparator();
    file->addAction(actions_.exit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit(&E)"));
    edit->addActions({actions_.undo, actions_.redo});
    edit->addSeparator();
    edit->addActions(actions_.editMenu());

    QMenu* tool = menuBar()->addMenu(QStringLiteral("Tool(&T)"));
    tool->addActions(actions_.toolMenu());

    QMenu* view = menuBar()->addMenu(QStringLiteral("View(&V)"));
    // Each dock's and the toolbar's own toggle action is placed in View, so the check mark always
    // matches visibility. Only their texts are changed.
    QAction* toolBox = toolBar_->toggleViewAction();
    toolBox->setText(QStringLiteral("Tool Box(&T)"));
    QAction* tree = tree_.dock->toggleViewAction();
    tree->setText(QStringLiteral("Tree(&L)"));
    QAction* annotation = bottom_.dock->toggleViewAction();
    annotation->setText(QStringLiteral("Annotation(&I)"));
    QAction* registerMap = registerMap_.dock->toggleViewAction();
    registerMap->setText(QStringLiteral("Register Map(&R)"));
    registerMap->setToolTip(QStringLiteral("Show which Modbus register holds which HART value"));
    QAction* trace = trace_.dock->toggleViewAction();
    trace->setText(QStringLiteral("Link Trace(&K)"));
    view->addActions({toolBox, tree, annotation, registerMap, trace});

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help(&H)"));
    help->addActions(actions_.helpMenu());

    menus_ = {file, edit, tool, view, help};
    // Every menu shows the flags as they are when it opens, whatever changed them.
    for (QMenu* menu : menus_)
        connect(menu, &QMenu::aboutToShow, controller_, &ActionController::refresh);
    // Every refresh follows a command or an edit: the history's entries follow it too.
    connect(controller_, &ActionController::refreshed, this, &CMainFrame::refreshHistoryActions);
}

void CMainFrame::connectPanes() {
    // A selection feeds both the grid and the info pane, and a cleared selection empties both.
    connect(tree_.pane, &ProjectTreePane::itemSelected, gridView_, &ParameterGridView::showItem);
    connect(tree_.pane, &ProjectTreePane::selectionCleared, gridView_, &ParameterGridView::clear);
    connect(tree_.pane, &ProjectTreePane::selectionCleared, info_,
            [this] { info_->setAnnotation(QString()); });
    connect(tree_.pane, &ProjectTreePane::itemSelected, info_, &InfoPane::refresh);
    connect(tree_.pane, &ProjectTreePane::flagsChanged, controller_, &ActionController::refresh);
    connect(tree_.pane, &ProjectTreePane::gridRequested, gridView_, &ParameterGridView::focusFirstRow);
    connect(gridView_, &ParameterGridView::treeRequested, tree_.pane,
            [this] { tree_.pane->treeView()->setFocus(Qt::OtherFocusReason); });

    connect(gridView_, &ParameterGridView::annotationChanged, info_, &InfoPane::setAnnotation);
    connect(gridView_, &ParameterGridView::cellClicked, this,
            [this] { bottom_.pane->setCurrentWidget(info_); });
    // A rebuild from the grid re-selects the item that has the previous label.
    connect(gridView_, &ParameterGridView::treeRebuildRequested, this, [this] { tree_.pane->rebuild(true); });
    connect(gridView_, &ParameterGridView::selectedLabelChanged, tree_.pane,
            &ProjectTreePane::setSelectedLabel);
    connect(gridView_, &ParameterGridView::flagsChanged, controller_, &ActionController::refresh);

    connect(projects_, &ProjectController::projectReplaced, this, &CMainFrame::showProjectReplaced);
    connect(projects_, &ProjectController::captionChanged, this, &QWidget::setWindowTitle);
    connect(projects_, &ProjectController::recentFilesChanged, this, &CMainFrame::refreshRecentFiles);
    connect(projects_, &ProjectController::flagsChanged, controller_, &ActionController::refresh);
    // The grid is cleared before an undo or redo changes the product, and the tree then selects
    // the tag that the step reports.
    connect(projects_, &ProjectController::historyStepping, gridView_, &ParameterGridView::clear);
    connect(projects_, &ProjectController::historyStepped, tree_.pane, &ProjectTreePane::showTag);

    connect(gateway_, &GatewayController::flagsChanged, controller_, &ActionController::refresh);
    connect(gateway_, &GatewayController::holdProjectReaders, this, &CMainFrame::holdProjectReaders);
    // A project replaced by the gateway always re-selects the previous label.
    connect(gateway_, &GatewayController::projectReplaced, this, [this] { showProjectReplaced(true); });
    connect(gateway_, &GatewayController::captionChanged, this, &QWidget::setWindowTitle);
    connect(gateway_, &GatewayController::differenceActivated, this, &CMainFrame::showDifference);

    // Every edit, undo, open, new and upload ends in a refresh of the actions: the register
    // map and the channel's budget follow it.
    connect(controller_, &ActionController::refreshed, registerMap_.pane, &RegisterMapPane::scheduleRebuild);
    connect(controller_, &ActionController::refreshed, info_, &InfoPane::refresh);
    // The map's command is selected in the tree, and the tree dock is shown in case it was hidden.
    connect(registerMap_.pane, &RegisterMapPane::commandActivated, this, [this](const TreeTag& tag) {
        tree_.pane->showTag(tag);
        tree_.dock->show();
    });
}

// Holding clears the grid and the annotation first. Releasing only lifts the hold. The info pane
// and the map are held or released either way.
void CMainFrame::holdProjectReaders(bool held) {
    if (held) {
        // An upload rebuilds the product: the grid shows none of it meanwhile.
        gridView_->clear();
        info_->setAnnotation(QString());
    }
    info_->hold(held);
    registerMap_.pane->hold(held);
}

void CMainFrame::connectCommands() {
    connect(actions_.newProject, &QAction::triggered, projects_, &ProjectController::newProject);
    connect(actions_.open, &QAction::triggered, projects_, &ProjectController::open);
    connect(actions_.save, &QAction::triggered, projects_, &ProjectController::save);
    connect(actions_.saveAs, &QAction::triggered, projects_, &ProjectController::saveAs);
    // Exit goes through close(), so closeEvent's mayClose check applies to it as well.
    connect(actions_.exit, &QAction::triggered, this, &QWidget::close);
    connect(actions_.undo, &QAction::triggered, projects_, &ProjectController::undo);
    connect(actions_.redo, &QAction::triggered, projects_, &ProjectController::redo);

    connect(actions_.addNode, &QAction::triggered, tree_.pane, &ProjectTreePane::addNode);
    connect(actions_.deleteNode, &QAction::triggered, tree_.pane, &ProjectTreePane::deleteNode);
    connect(actions_.copyNode, &QAction::triggered, tree_.pane, &ProjectTreePane::copyNode);
    connect(actions_.pasteNode, &QAction::triggered, tree_.pane, &ProjectTreePane::pasteNode);
    connect(actions_.addCommand, &QAction::triggered, tree_.pane, &ProjectTreePane::addCommand);
    connect(actions_.deleteCommand, &QAction::triggered, tree_.pane, &ProjectTreePane::deleteCommand);

    connect(actions_.upload, &QAction::triggered, gateway_, &GatewayController::upload);
    connect(actions_.download, &QAction::triggered, gateway_, &GatewayController::download);
    connect(actions_.verify, &QAction::triggered, gateway_, &GatewayController::verify);
    connect(actions_.gatewayBackups, &QAction::triggered, gateway_, &GatewayController::gatewayBackups);
    connect(actions_.changeGateway, &QAction::triggered, gateway_, &GatewayController::changeGateway);
    connect(actions_.findDevices, &QAction::triggered, this, &CMainFrame::findDevices);
    connect(actions_.importInstruments, &QAction::triggered, this, &CMainFrame::importInstruments);
    connect(actions_.serialSetting, &QAction::triggered, this, &CMainFrame::serialSetting);
    connect(actions_.autoMapping, &QAction::triggered, this, &CMainFrame::autoMapping);
    connect(actions_.autoMappingAligned, &QAction::triggered, this, &CMainFrame::autoMappingAligned);
    connect(actions_.conflictDetect, &QAction::triggered, this, &CMainFrame::conflictDetect);
    connect(actions_.plcLayout, &QAction::triggered, this, &CMainFrame::plcLayout);
    connect(actions_.lengthsFromCatalogue, &QAction::triggered, this, &CMainFrame::lengthsFromCatalogue);
    connect(actions_.exportExcel, &QAction::triggered, this, &CMainFrame::exportExcel);
    connect(actions_.selectMode, &QAction::triggered, this, &CMainFrame::selectMode);
    connect(actions_.showMemory, &QAction::triggered, liveTools_, &LiveToolWindows::showMemory);
    connect(actions_.diagnose, &QAction::triggered, liveTools_, &LiveToolWindows::diagnose);
    connect(actions_.serialDebug, &QAction::triggered, liveTools_, &LiveToolWindows::serialDebug);
    connect(actions_.modbusView, &QAction::triggered, liveTools_, &LiveToolWindows::modbusView);
    connect(actions_.loopCheck, &QAction::triggered, this, &CMainFrame::loopCheck);
    connect(actions_.commissioningReport, &QAction::triggered, this, &CMainFrame::commissioningReport);
    // Ethernet Config and the two converters open the gateway and tool windows, which come
    // with the next step; until then they are offered and do nothing.

    connect(actions_.helpContent, &QAction::triggered, this,
            [this] { openHelpContent(this, session_.prompt()); });
    connect(actions_.about, &QAction::triggered, this, [this] { showAboutBox(this); });
}

void CMainFrame::buildToolWindows() {
    packedAscii_ = new CDlgPacketASCIITranslate(session_.prompt(), this);
    floatWindow_ = new CDlgIEEE754FloatTrans(session_.prompt(), this);
    // Both converters open through the same present() slot, which is connected once here.
    connect(actions_.packedAscii, &QAction::triggered, packedAscii_, &ConverterWindow::present);
    connect(actions_.ieee754, &QAction::triggered, floatWindow_, &ConverterWindow::present);
    gridView_->setAdvancedDialog(advancedConfigurationDialog(this));
    connect(actions_.ethernetConfig, &QAction::triggered, this, &CMainFrame::ethernetConfig);
}

// The dialog is modal. The actions are refreshed after it closes, whether it was accepted or not.
void CMainFrame::ethernetConfig() {
    CEthernetConfig dialog(session_.state, this);
    dialog.exec();
    controller_->refresh();
}

void CMainFrame::refreshRecentFiles() {
    // The menu is rebuilt from scratch on each call. Entries are numbered from 1, so the first is
    // "&1 path", with 1 as its mnemonic.
    recentMenu_->clear();
    const auto& entries = projects_->recentFiles().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString path = QString::fromStdString(entries[i]);
        QAction* entry = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        entry->setToolTip(path);
        // i is captured by value, so each entry opens its own index even after the list changes.
        connect(entry, &QAction::triggered, projects_,
                [this, i] { projects_->openRecent(static_cast<int>(i)); });
    }
    // With no entries the submenu is disabled instead of opening empty.
    recentMenu_->setEnabled(!entries.empty());
}

// The grid and the annotation are cleared first, so nothing shows the old product. The selection
// is then reset, keeping the label for the rebuild, and the tree is rebuilt before the actions are
// refreshed.
void CMainFrame::showProjectReplaced(bool reselect) {
    gridView_->clear();
    info_->setAnnotation(QString());
    tree_.pane->resetSelection();
    tree_.pane->rebuild(reselect);
    controller_->refresh();
}

// Without a screen the window keeps its current size. Example: an available area of 1920 by 1040
// gives 1536 by 936, centred; each side is floored at the minimum size.
void CMainFrame::placeOnScreen() {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr)
        return;
    const QRect available = shownOn->availableGeometry();
    const QSize size(std::max(MinimumWidth, available.width() * 4 / 5),
                     std::max(MinimumHeight, available.height() * 9 / 10));
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

// When the project controller refuses, the close is ignored and closed is not emitted. closed is
// emitted only once the close is accepted.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!projects_->mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

// Lengths From Catalogue is enabled only for a selected command, node or channel. With nothing
// selected, or any other kind selected, it is disabled.
void CMainFrame::refreshHistoryActions() {
    projects_->showHistoryIn(actions_.undo, actions_.redo);
    const std::optional<TreeTag>& selection = session_.tree.selection();
    actions_.lengthsFromCatalogue->setEnabled(selection && (selection->kind == TreeItemKind::Command ||
                                                            selection->kind == TreeItemKind::Node ||
                                                            selection->kind == TreeItemKind::Channel));
}

void CMainFrame::selectMode() {
    CDlgSelectMode dialog(session_.state, this);
    dialog.exec();
    controller_->refresh();
}

void CMainFrame::autoMapping() {
    // No edit may be pending while the addresses are rewritten: the view returns to
    // "Fieldbus" first.
    tree_.pane->selectFirstItem();
    // The document rewrites the addresses; the refresh then updates the map and the actions.
    session_.document.autoMapping();
    controller_->refresh();
}

void CMainFrame::autoMappingAligned() {
    tree_.pane->selectFirstItem();
    // The same as autoMapping, with the argument set to true.
    session_.document.autoMapping(true);
    controller_->refresh();
}

void CMainFrame::plcLayout() {
    const std::optional<TreeTag> selection = session_.tree.selection();
    // Nothing selected, or the network bus selected, means the layout covers all commands;
    // otherwise it covers the selected item's commands.
    const bool all = !selection || selection->kind == TreeItemKind::NetworkBus;
    PlcLayoutDialog dialog(
        all ? QStringLiteral("all commands")
            : QStringLiteral("the commands of %1").arg(QString::fromStdString(session_.tree.selectedLabel())),
        this);
    // Cancel returns before anything changes.
    if (dialog.exec() != QDialog::Accepted)
        return;
    tree_.pane->selectFirstItem();
    // The result is discarded; the refresh that follows updates the map and the actions either
    // way.
    static_cast<void>(session_.document.plcLayout(selection, dialog.order()));
    controller_->refresh();
}

void CMainFrame::lengthsFromCatalogue() {
    // The selection is copied before the grid is cleared, and showTag then selects it again after
    // the rewrite.
    const std::optional<TreeTag> selection = session_.tree.selection();
    gridView_->clear();
    static_cast<void>(session_.document.lengthsFromCatalogue(selection));
    tree_.pane->showTag(selection);
    controller_->refresh();
}

void CMainFrame::conflictDetect() {
    ConflictDialog dialog(session_.product, this);
    dialog.exec();
}

void CMainFrame::exportExcel() {
    (void)exportSpreadsheet(session_.product, session_.prompt());
}

void CMainFrame::serialSetting() {
    CDlgSetSrialPort dialog(session_.state, this);
    // The port chosen here is the gateway's from now on.
    if (dialog.exec() == QDialog::Accepted) {
        session_.signIn();
        showGateway();
    }
    controller_->refresh();
}

void CMainFrame::showDifference(const DifferenceTarget& target) {
    // The window is raised only when the tree could show the difference.
    if (!tree_.pane->showDifference(target))
        return;
    raise();
    activateWindow();
}

void CMainFrame::buildStatusBar() {
    gatewayLabel_ = new QLabel(this);
    gatewayLabel_->setObjectName(QStringLiteral("gatewayLabel"));
    // Rich text with a link. External links are off, so the link fires linkActivated, which opens
    // Change Gateway.
    gatewayLabel_->setTextFormat(Qt::RichText);
    gatewayLabel_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    gatewayLabel_->setOpenExternalLinks(false);
    connect(gatewayLabel_, &QLabel::linkActivated, gateway_, [this] { (void)gateway_->changeGateway(); });
    statusBar()->addPermanentWidget(gatewayLabel_);
    connect(gateway_, &GatewayController::gatewayChanged, this, &CMainFrame::showGateway);
    showGateway();
}

DeviceScanWindow* CMainFrame::deviceScanWindow() const {
    return deviceScan_;
}

void CMainFrame::findDevices() {
    // A window that is already open is brought forward even when Find Devices is not offered at
    // the moment.
    if (deviceScan_ && deviceScan_->isVisible()) {
        deviceScan_->present();
        return;
    }
    // A closed or never-created window opens only while the gateway's table offers Find Devices.
    if (!gateway_->offered().findDevices)
        return;
    // Created once, on first use, and reused after that.
    if (!deviceScan_) {
        deviceScan_ = new DeviceScanWindow(session_, this);
        deviceScan_->setBackupFolder(backupFolder().toStdString());
        // The scan runs over the session's gateway, signed in to as every operation is.
        deviceScan_->setSignIn([this] { return gateway_->signIn(); });
        // A change the scan made to the project returns the tree to its first item and refreshes
        // the actions.
        connect(deviceScan_, &DeviceScanWindow::projectChanged, this, [this] {
            tree_.pane->selectFirstItem();
            controller_->refresh();
        });
        connect(deviceScan_, &DeviceScanWindow::activityChanged, controller_, &ActionController::refresh);
    }
    deviceScan_->present();
}

void CMainFrame::importInstruments() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Instrument List"),
                                                      QString(), QStringLiteral("Instrument List(*.csv)"));
    if (!path.isEmpty())
        (void)importInstrumentList(path.toStdString());
}

bool CMainFrame::importInstrumentList(const std::string& path) {
    // An instrument list is a few kilobytes; a file far larger is no list.
    const os::FileContents list = os::readWholeFile(path, 1024 * 1024);
    if (!list.error.empty()) {
        session_.prompt().message("The instrument list cannot be read: " + list.error);
        return false;
    }
    // The list is read against the product's gateway model, and a refused list leaves the project
    // untouched.
    const InstrumentListRead read = readInstrumentList(list.bytes, session_.product.gatewayModel());
    if (!read.error.empty()) {
        session_.prompt().message("The instrument list is refused, nothing was changed: " + read.error);
        return false;
    }
    // The tree returns to its first item before instruments are added; the return value tells
    // whether the document added any.
    tree_.pane->selectFirstItem();
    const bool added = session_.document.addInstruments(read.instruments, "Import Instrument List");
    controller_->refresh();
    return added;
}

void CMainFrame::showGateway() {
    const QString gateway = gateway_->gatewayText();
    // The gateway text is escaped because the label renders rich text.
    gatewayLabel_->setText(QStringLiteral("Gateway: %1 &nbsp; <a href=\"change\">Change Gateway…</a>")
                               .arg(gateway.toHtmlEscaped()));
    gatewayLabel_->setAccessibleName(QStringLiteral("Gateway: ") + gateway);
    gatewayLabel_->setToolTip(QStringLiteral("The gateway every operation talks to"));
}

QString CMainFrame::gatewayText() const {
    return gateway_->gatewayText();
}

VerifyResultDialog* CMainFrame::verifyResultWindow() const {
    return gateway_->verifyResultWindow();
}

GatewayBackupsDialog* CMainFrame::backupsWindow() const {
    return gateway_->backupsWindow();
}

CDlgMemoryDisplay* CMainFrame::memoryDisplay() const {
    return liveTools_->memoryDisplay();
}

CDlgSerialDebug2* CMainFrame::serialDebugWindow() const {
    return liveTools_->serialDebugWindow();
}

CDlgDiagnose* CMainFrame::diagnoseWindow() const {
    return liveTools_->diagnoseWindow();
}

CDlgCommandIOData* CMainFrame::commandDataWindow() const {
    return liveTools_->commandDataWindow();
}

ModbusViewWindow* CMainFrame::modbusViewWindow() const {
    return liveTools_->modbusViewWindow();
}

void CMainFrame::setBackupFolder(const QString& folder) {
    gateway_->setBackupFolder(folder);
}

LoopCheckWindow* CMainFrame::loopCheckWindow() const {
    return loopCheck_;
}

void CMainFrame::loopCheck() {
    // A disabled action does nothing even when it is triggered directly.
    if (!actions_.loopCheck->isEnabled())
        return;
    if (!loopCheck_) {
        loopCheck_ = new LoopCheckWindow(session_, this);
        // The session's gateway: the search window only while it is not signed in yet.
        loopCheck_->setSignIn([this](QWidget* parent) { return gateway_->ensureSignedIn(parent); });
        connect(loopCheck_, &LoopCheckWindow::activityChanged, controller_, &ActionController::refresh);
        connect(loopCheck_, &LoopCheckWindow::commandChosen, this,
                [this](int channelIndex, quint32 nodeAddress, int commandNumber) {
                    // Each lookup can fail: a missing channel, node or command gives null, and
                    // nothing is selected.
                    CHartbus* channel = session_.product.channel(channelIndex);
                    COrlaNode* node =
                        channel ? COrlaBus::findNodeIn(channel->currentNodes(), nodeAddress) : nullptr;
                    COrlaCommand* command =
                        node ? node->commandByNumber(static_cast<std::uint32_t>(commandNumber)) : nullptr;
                    if (command != nullptr)
                        tree_.pane->showTag(TreeTag{TreeItemKind::Command, nullptr, channel, node, command});
                });
    }
    loopCheck_->present();
}

void CMainFrame::commissioningReport() {
    // Only one report runs at a time, and a second request while one is running is ignored.
    if (reportRun_->running())
        return;
    const auto path = session_.prompt().chooseSaveFile(
        {"Commissioning Report(*.pdf *.html)", "pdf", "commissioning-report.pdf"});
    // A cancelled file chooser ends the request.
    if (!path)
        return;
    // The Link Trace's rows, when it recorded any, are summed up in the report.
    std::optional<TraceSummary> trace;
    // The trace summary is present only when the Link Trace recorded rows; otherwise it stays
    // empty.
    if (trace_.pane->model()->rowCount() > 0) {
        trace.emplace();
        for (int row = 0; row < trace_.pane->model()->rowCount(); ++row)
            addToTraceSummary(trace_.pane->model()->row(row), *trace);
    }
    // Loop-check results are included only once the loop-check window exists.
    std::vector<LoopCheckRow> rows = loopCheck_ ? loopCheck_->results() : std::vector<LoopCheckRow>{};
    // start() returns false while another gateway operation is running, and the user is told to
    // wait.
    if (!reportRun_->start(QString::fromStdString(*path), std::move(rows), trace))
        session_.prompt().message("Another gateway operation is running: make the report when it has ended.");
}

const QString& CMainFrame::backupFolder() const {
    return gateway_->backupFolder();
}

} // namespace korvan::gui
