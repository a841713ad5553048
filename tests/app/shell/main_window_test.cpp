/*
 * Checks the main window built by WindowFixture: the menus' texts and keys, the toolbar's sixteen
 * buttons and the actions they share with the menus, where the panes sit, the grid's link to the
 * Info pane, the View toggles, and which actions each gateway model and work mode enables. It then
 * runs Auto Mapping, Conflict Detect, Export Excel and the debug tools through their actions. Each
 * slot builds its own fixture, so no state passes between slots. A dialog is answered by a
 * ModalDriver lambda created just before the action that opens it. Questions and file choices come
 * from the fixture's scripted prompt, queued with answerNext or chooseNext before the trigger.
 */
#include "ModalDriver.h"
#include "WindowFixture.h"
#include "gateway/CDlgSetSrialPort.h"
#include "help/NewsPane.h"
#include "mapping/ConflictDialog.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "project/ParameterGridView.h"
#include "project/ProjectTreePane.h"
#include "shell/CDlgSelectMode.h"

#include <QComboBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

using namespace korvan;
using namespace korvan::gui;

// Declaring the enums as metatypes lets QTest::addColumn and QFETCH carry them as columns of the
// data-driven slot.
Q_DECLARE_METATYPE(korvan::GatewayModel)
Q_DECLARE_METATYPE(korvan::WorkMode)

namespace {

// The title must match exactly, mnemonic included, as "File(&F)"; no match gives null, which the
// callers dereference.
QMenu* menuTitled(QMainWindow& window, const QString& title) {
    for (QAction* action : window.menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

// A menu's entries as the engineer reads them: the text, "\t" and the key when it has one;
// "-" for a separator.
QStringList entries(const QMenu* menu) {
    // shortcut() gives only the first key, so Redo reads "Redo\tCtrl+Y" even though it also has
    // Ctrl+Shift+Z.
    QStringList list;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            list << QStringLiteral("-");
        else if (action->shortcut().isEmpty())
            list << action->text();
        else
            list << action->text() + QLatin1Char('\t') + action->shortcut().toString();
    }
    return list;
}

// Chooses a work mode through Tool / Select Mode as the engineer does.
void chooseMode(CMainFrame& window, WorkMode mode) {
    // Any mode other than Debug clicks the Config button; the clicks go through the mouse, then OK
    // confirms the choice.
    test::ModalDriver driver([mode](QWidget* modal) {
        auto* dialog = qobject_cast<CDlgSelectMode*>(modal);
        QVERIFY(dialog != nullptr);
        QTest::mouseClick(mode == WorkMode::Debug ? dialog->debugButton() : dialog->configButton(),
                          Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    // The trigger opens the dialog and returns once the driver has pressed OK.
    window.actions().selectMode->trigger();
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theMenusCarryEveryEntryWithItsKey() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        CMainFrame& window = *fixture.window;
        // Recent Files appears as a single entry between two separators, and only File, Edit and
        // Tool entries carry keys.
        QCOMPARE(entries(menuTitled(window, QStringLiteral("File(&F)"))),
                 (QStringList{"New(&N)\tCtrl+N", "Open(&O)\tCtrl+O", "Save(&S)\tCtrl+S", "Save As(&A)", "Import Instrument List…", "Commissioning Report…", "-",
                              "Recent Files", "-", "Exit(&X)"}));
        QCOMPARE(
            entries(menuTitled(window, QStringLiteral("Edit(&E)"))),
            (QStringList{"Undo\tCtrl+Z", "Redo\tCtrl+Y", "-", "Add Node(&I)", "Delete Node(&S)",
                         "Add Command(&A)", "Delete Command(&L)", "Lengths from Catalogue", "PLC Layout…"}));
        // The Tool entries run straight through, without separators.
        QCOMPARE(
            entries(menuTitled(window, QStringLiteral("Tool(&T)"))),
            (QStringList{"Serial setting(&P)", "Ethernet Config(&C)", "Upload(&U)\tCtrl+U",
                         "Download(&D)\tCtrl+D", "Verify", "Gateway Backups…", "Change Gateway…", "Find Devices…", "Auto Mapping(&M)\tCtrl+M",
                         "Auto Mapping (&register aligned)", "Conflict Detect(&T)\tCtrl+T",
                         "Export Excel(&E)\tCtrl+E", "Select Mode(&S)", "Show Memory Data(&G)\tCtrl+G",
                         "Diagnose(&H)\tCtrl+H", "Serial Debugging Assistant(&J)\tCtrl+J", "Modbus View(&V)",
                         "Loop Check(&L)", "Packed ASCII Conversion(&I)\tCtrl+I", "IEEE 754 Conversion(&F)\tCtrl+F"}));
        QCOMPARE(entries(menuTitled(window, QStringLiteral("View(&V)"))),
                 (QStringList{"Tool Box(&T)", "Tree(&L)", "Annotation(&I)", "Register Map(&R)",
                              "Link Trace(&K)"}));
        QCOMPARE(entries(menuTitled(window, QStringLiteral("Help(&H)"))),
                 (QStringList{"Content(&C)", "About(&A)"}));
    }

    void theToolBarHasSixteenButtonsWithLabelsAndTooltips() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.window->show();
        QToolBar* bar = fixture.window->toolBar();
        QCOMPARE(bar->iconSize(), QSize(32, 32));
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        const QStringList labels{"New",     "Save",     "Open",     "Add Node",   "Del Node", "Add Cmd",
                                 "Del Cmd", "Upload",   "Download", "AutoMap",    "Conflict", "Export",
                                 "Memory",  "Diagnose", "Debug",    "Mode Switch"};
        const QStringList tips{"New",
                               "Save",
                               "Open",
                               "Add Node",
                               "Delete Node",
                               "Add Command",
                               "Delete Command",
                               "Upload Configuration",
                               "Download Configuration",
                               "Calculate Mapping Address",
                               "Mapping Address Conflict Detection",
                               "Export Excel",
                               "Show Memory Data",
                               "Diagnose",
                               "Debug",
                               "Mode Switch"};
        QList<QAction*> buttons;
        for (QAction* action : bar->actions())
            if (!action->isSeparator())
                buttons << action;
        // Separators are left out of the count, so the sixteen are the buttons alone, in the order
        // of labels and tips.
        QCOMPARE(buttons.size(), 16);
        for (int i = 0; i < buttons.size(); ++i) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(buttons[i]));
            QVERIFY(button != nullptr);
            QCOMPARE(button->text(), labels[i]);
            // The accessible name must equal the visible label, not the longer tooltip.
            QCOMPARE(button->accessibleName(), labels[i]);
            QCOMPARE(buttons[i]->toolTip(), tips[i]);
            // Every button is 60 pixels high, and each must be at least as wide as its label's
            // text.
            QCOMPARE(button->height(), 60);
            // The label is never cut.
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(labels[i]),
                     qPrintable(labels[i]));
        }
        // The toolbar and the menus share their actions, so their states never differ.
        QCOMPARE(buttons[15], fixture.actions().selectMode);
        // The indexes follow the label list: 14 is Debug, 15 is Mode Switch and 7 is Upload.
        QCOMPARE(buttons[14], fixture.actions().serialDebug);
        QVERIFY(menuTitled(*fixture.window, QStringLiteral("Tool(&T)"))->actions().contains(buttons[7]));
    }

    void thePanesSitWhereTheEngineerExpectsThem() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        CMainFrame& window = *fixture.window;
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Gateway Configuration Software Korvan"));
        QCOMPARE(window.minimumSize(), QSize(1024, 700));
        // The status bar names the gateway the operations talk to.
        QVERIFY(window.findChild<QStatusBar*>() != nullptr);
        // Before any gateway session the status bar's label reads "not signed in".
        QVERIFY(window.gatewayLabel()->text().contains(QStringLiteral("not signed in")));
        QCOMPARE(window.dockWidgetArea(window.treeDock()), Qt::LeftDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(window.bottomDock()), Qt::BottomDockWidgetArea);
        QCOMPARE(window.treeDock()->windowTitle(), QStringLiteral("MY Control"));
        QCOMPARE(window.bottomDock()->windowTitle(), QStringLiteral("MY Control"));
        QCOMPARE(window.treeDock()->widget(), window.treePane());
        QCOMPARE(window.centralWidget(), window.gridView());
        QTabWidget* tabs = window.bottomTabs();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Info"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("News"));
        // The News tab is the current one when the window first opens.
        QCOMPARE(tabs->currentWidget(), static_cast<QWidget*>(window.newsPane()));
        QVERIFY(window.infoPane()->isReadOnly());
        QCOMPARE(window.infoPane()->accessibleName(), QStringLiteral("Info"));
        // The hidden panes leave the grid its height: the bottom pane keeps its own.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.registerMapDock()->isVisible());
        QVERIFY(!window.traceDock()->isVisible());
        QVERIFY2(window.bottomDock()->height() < window.gridView()->height(),
                 qPrintable(QStringLiteral("bottom pane %1 px, grid %2 px")
                                .arg(window.bottomDock()->height())
                                .arg(window.gridView()->height())));
    }

    void theGridDrivesTheInfoPane() {
        test::WindowFixture fixture(GatewayModel::Vela3hRtu);
        CMainFrame& window = *fixture.window;
        window.show();
        // The slot emits the grid's signals directly, standing in for a real cell, and checks the
        // Info pane's reaction.
        Q_EMIT window.gridView()->annotationChanged(QStringLiteral("Delay between two polls, in ms"));
        QCOMPARE(window.infoPane()->toPlainText(), QStringLiteral("Delay between two polls, in ms"));
        Q_EMIT window.gridView()->cellClicked();
        // A click in a cell brings the Info tab forward from News.
        QCOMPARE(window.bottomTabs()->currentWidget(), static_cast<QWidget*>(window.infoPane()));
        // A new project clears the annotation with the grid.
        window.actions().newProject->trigger();
        QVERIFY(window.infoPane()->toPlainText().isEmpty());
    }

    void theViewMenuShowsAndHidesThePanesWithCheckMarks() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        CMainFrame& window = *fixture.window;
        window.show();
        QMenu* view = menuTitled(window, QStringLiteral("View(&V)"));
        // The first three View entries toggle the toolbar, the tree dock and the bottom dock, in
        // that order; each is turned off and back on, and its check mark must follow.
        const QList<QWidget*> panes{window.toolBar(), window.treeDock(), window.bottomDock()};
        for (int i = 0; i < 3; ++i) {
            QAction* toggle = view->actions()[i];
            QVERIFY(toggle->isCheckable());
            QVERIFY(toggle->isChecked());
            toggle->trigger();
            QVERIFY(!panes[i]->isVisible());
            QVERIFY(!toggle->isChecked());
            toggle->trigger();
            QVERIFY(panes[i]->isVisible());
            QVERIFY(toggle->isChecked());
        }
    }

    void theEnableRulesFollowTheModelAndTheMode_data() {
        QTest::addColumn<GatewayModel>("model");
        QTest::addColumn<WorkMode>("mode");
        // Serial setting, Ethernet Config, Upload, Download, Select Mode, Show Memory Data,
        // Diagnose, Serial Debugging Assistant, Modbus View
        QTest::addColumn<QString>("enabled");
        // Each digit matches one action in the listed order: "101110000" means Serial setting on,
        // Ethernet Config off, Upload, Download and Select Mode on, and the four debug tools off.
        QTest::newRow("Vela-3H-RTU Config") << GatewayModel::Vela3hRtu << WorkMode::Config << "101110000";
        QTest::newRow("Vela-3H-RTU Debug") << GatewayModel::Vela3hRtu << WorkMode::Debug << "100011111";
        QTest::newRow("Vela-3H-TCP Config") << GatewayModel::Vela3hTcp << WorkMode::Config << "011110000";
        QTest::newRow("Vela-3H-TCP Debug") << GatewayModel::Vela3hTcp << WorkMode::Debug << "010011101";
        QTest::newRow("Vela-1H-TCP Config") << GatewayModel::Vela1hTcp << WorkMode::Config << "011110000";
        QTest::newRow("Vela-1H-TCP Debug") << GatewayModel::Vela1hTcp << WorkMode::Debug << "010011101";
    }
    void theEnableRulesFollowTheModelAndTheMode() {
        QFETCH(GatewayModel, model);
        QFETCH(WorkMode, mode);
        QFETCH(QString, enabled);
        test::WindowFixture fixture(model);
        CMainFrame& window = *fixture.window;
        window.show();
        chooseMode(window, mode);
        QCOMPARE(fixture.core().state.mode, mode);

        const MainActions& a = fixture.actions();
        // The list's order must match the columns of the enabled string, since the digits are
        // built in this order.
        const QList<QAction*> ruled{a.serialSetting, a.ethernetConfig, a.upload,
                                    a.download,      a.selectMode,     a.showMemory,
                                    a.diagnose,      a.serialDebug,    a.modbusView};
        QString actual;
        for (QAction* action : ruled)
            actual += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(actual, enabled);
        // The toolbar's buttons follow the same actions.
        for (QAction* action : ruled)
            if (QWidget* button = window.toolBar()->widgetForAction(action))
                QCOMPARE(button->isEnabled(), action->isEnabled());
        // Nothing is selected in the tree: its commands are off; the others are always on.
        for (QAction* action : a.treeContext())
            QVERIFY(!action->isEnabled());
        for (QAction* action :
             {a.newProject, a.open, a.save, a.saveAs, a.exit, a.autoMapping, a.conflictDetect, a.exportExcel,
              a.packedAscii, a.ieee754, a.helpContent, a.about})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    }

    void theDebugToolsCloseTheOtherCommandsWhenTheyOpen() {
        test::WindowFixture fixture(GatewayModel::Vela3hRtu);
        CMainFrame& window = *fixture.window;
        window.show();
        chooseMode(window, WorkMode::Debug);
        const MainActions& a = fixture.actions();
        {
            // Diagnose first runs the upload, whose serial port choice is cancelled here.
            const test::ModalDriver driver([](QWidget* opened) {
                // The lambda receives a QWidget, so the cast keeps it from touching anything that
                // is not a dialog; a dialog is rejected.
                if (auto* dialog = qobject_cast<QDialog*>(opened))
                    dialog->reject();
            });
            a.diagnose->trigger();
        }
        // Diagnose did not open: what Debug mode offers stays offered.
        QVERIFY(a.diagnose->isEnabled());
        QVERIFY(a.showMemory->isEnabled());

        chooseMode(window, WorkMode::Debug);
        {
            // The assistant asks for its serial port first; the port opens only at a send.
            const test::ModalDriver driver([](QWidget* opened) {
                auto* dialog = qobject_cast<gui::CDlgSetSrialPort*>(opened);
                QVERIFY(dialog != nullptr);
                // The port is typed into the list's editable text rather than picked, then the
                // dialog is accepted.
                dialog->portList()->setEditText(QStringLiteral("/dev/pts/42"));
                dialog->accept();
            });
            a.serialDebug->trigger();
        }
        // With the assistant open, Show Memory Data and Diagnose go off while the assistant itself
        // stays on.
        QVERIFY(!a.showMemory->isEnabled());
        QVERIFY(!a.diagnose->isEnabled());
        QVERIFY(a.serialDebug->isEnabled());

        chooseMode(window, WorkMode::Config);
        // An upload takes Select Mode away until the transfer is done. The port chosen for the
        // assistant is the session's gateway now: the upload asks for nothing, starts at once
        // and ends as that port cannot be opened.
        fixture.core().state.linkKind = LinkKind::Ethernet;
        a.upload->trigger();
        // Waits until no modal widget is left, meaning the transfer has ended.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        // The upload ended: Select Mode is offered again.
        QVERIFY(a.selectMode->isEnabled());
    }

    void theKeysRunTheirCommands() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        CMainFrame& window = *fixture.window;
        window.show();
        // The window must be active, because Ctrl+M reaches the main window's shortcut only while
        // it is.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
        // The key's only effect checked here is the Auto Mapping question being asked once.
        QCOMPARE(fixture.prompt().asked, std::vector{QuestionId::AutoMapAddresses});
    }

    void autoMappingAsksAndReports() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        // A No answer leaves only the question among the shown messages, with no report after it.
        fixture.prompt().answerNext(Answer::No);
        fixture.actions().autoMapping->trigger();
        QCOMPARE(fixture.prompt().shown, std::vector<std::string>{"Whether auto mapping address?"});

        fixture.prompt().answerNext(Answer::Yes);
        fixture.actions().autoMapping->trigger();
        QCOMPARE(fixture.prompt().shown.back(), std::string("Automatic mapping is done!"));
        QVERIFY(!fixture.core().state.projectDirty); // mapping does not set the dirty flag

        // The register-aligned variant asks and reports the same, as its own undoable step,
        // and has no toolbar button. An odd start gives it something to move.
        CProductTarn& product = fixture.core().product;
        CHartbus& channel = *product.channel(0);
        // A node is added only when the channel has none; otherwise the first node is used.
        COrlaNode* node = channel.currentNodes().empty() ? channel.addNode() : channel.currentNodes().front();
        COrlaCommand* command = node->addHartCommand(product.registries(), 1);
        command->setItemInt(command_item::ReceiveLengthBytes, 5);
        // A five-byte length at start 7 is odd; after the aligned mapping, the start must be even.
        command->setItemInt(command_item::ReceiveMemoryStart, 7);
        fixture.prompt().answerNext(Answer::Yes);
        fixture.actions().autoMappingAligned->trigger();
        QCOMPARE(fixture.prompt().shown.back(), std::string("Automatic mapping is done!"));
        QCOMPARE(fixture.actions().undo->text(), QStringLiteral("Undo Auto Mapping (register aligned)"));
        // The aligned variant's action must not be among the toolbar's actions.
        QVERIFY(!fixture.actions().toolBar().contains(fixture.actions().autoMappingAligned));
        QCOMPARE(command->itemIntValue(command_item::ReceiveMemoryStart) % 2, 0);
    }

    void conflictDetectOpensItsDialogModally() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.window->show();
        bool opened = false;
        {
            test::ModalDriver driver([&opened](QWidget* modal) {
                // The dialog is closed whatever its type; opened records whether it was a
                // ConflictDialog.
                opened = qobject_cast<ConflictDialog*>(modal) != nullptr;
                modal->close();
            });
            fixture.actions().conflictDetect->trigger();
        }
        QVERIFY(opened);
    }

    void exportExcelAsksForTheWorkbooksName() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        // A null choice cancels the file request: one request is made and no message is shown.
        fixture.prompt().chooseNext(std::nullopt);
        fixture.actions().exportExcel->trigger();
        QCOMPARE(fixture.prompt().fileRequests.size(), std::size_t(1));
        QVERIFY(fixture.prompt().shown.empty()); // a cancelled export says nothing

        const std::string workbook = fixture.folder.file("project.xlsx");
        fixture.prompt().chooseNext(workbook);
        fixture.actions().exportExcel->trigger();
        // A chosen file name leads to a workbook on disk at that path.
        QVERIFY(std::filesystem::exists(workbook));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
