// Tool / Show Memory Data and Tool / Serial Debugging Assistant of the main window against
// vela-sim: the window opens non-modal and talks to the gateway, the other tools are held
// back while it is open and offered again once it has closed.
#include "../gateway/SearchDriving.h"
#include "../tools/MemoryToolsFixture.h"
#include "ModalDriver.h"
#include "WindowFixture.h"
#include "app/AppState.h"
#include "gateway/CDlgSetSrialPort.h"
#include "tools/CDlgMemoryDisplay.h"
#include "tools/CDlgSerialDebug2.h"
#include "tools/MemoryGridModel.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace korvan;

// Each slot starts its own simulator and window, and checks which tool actions are enabled while a
// tool window is open and after it has closed.
class MemoryToolsMainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showMemoryDataOpensTheMemoryDisplay() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela1hTcp));
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        fixture.core().link = run.settings();
        // The display's search asks this address alone, on the management port.
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        // The memory tool is offered in Debug mode, and refresh() applies that to the actions.
        fixture.core().state.mode = WorkMode::Debug;
        fixture.window->actionController().refresh();
        QVERIFY(fixture.actions().showMemory->isEnabled());

        {
            // The driver lives only inside this block, so no driver is in place when the action is
            // triggered a second time below.
            const test::ModalDriver driver([](QWidget* opened) { test::signInAtFirstGateway(opened); },
                                           30000);
            fixture.actions().showMemory->trigger();
        }
        // The trigger has returned while the window stays open, which fits a non-modal window.
        gui::CDlgMemoryDisplay* memory = fixture.window->memoryDisplay();
        QVERIFY(memory != nullptr);
        QVERIFY(memory->isVisible());
        QVERIFY(!memory->isModal());
        QCOMPARE(fixture.core().state.linkKind, LinkKind::Ethernet);
        // Diagnose stays disabled while the memory display is open.
        QVERIFY(!fixture.actions().diagnose->isEnabled());
        // Waits up to exchangeWaitMs until cell (0, 1) of the input grid reads "00", which shows
        // that data has come back from the gateway.
        QTRY_COMPARE_WITH_TIMEOUT(memory->inputModel()->index(0, 1).data().toString(), QStringLiteral("00"),
                                  test::exchangeWaitMs);
        // Again while it is open: the same window comes to the front.
        fixture.actions().showMemory->trigger();
        QCOMPARE(fixture.window->memoryDisplay(), memory);

        // The spy is attached before close(), so the window's deletion is caught. After that the
        // main window's pointer is null, the tools are offered again, and the simulator has no
        // connection left.
        QSignalSpy destroyed(memory, &QObject::destroyed);
        memory->close();
        QVERIFY(destroyed.wait(test::exchangeWaitMs));
        QVERIFY(fixture.window->memoryDisplay() == nullptr);
        QVERIFY(fixture.actions().diagnose->isEnabled());
        QVERIFY(fixture.actions().showMemory->isEnabled());
        QVERIFY(run.waitForNoConnection());
        QVERIFY(fixture.prompt().shown.empty());
    }

    // The search of the memory display cancelled: the window does not open and what Debug
    // mode offers is offered again.
    void cancellingTheMemoryDisplaysSearchOffersTheToolsAgain() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        fixture.core().state.mode = WorkMode::Debug;
        fixture.window->actionController().refresh();
        {
            // Rejects whatever dialog opens, which is the display's search.
            const test::ModalDriver driver([](QWidget* opened) {
                auto* dialog = qobject_cast<QDialog*>(opened);
                QVERIFY(dialog != nullptr);
                dialog->reject();
            });
            fixture.actions().showMemory->trigger();
        }
        // Either outcome passes: no display exists, or one exists but is hidden.
        QTRY_VERIFY(fixture.window->memoryDisplay() == nullptr || !fixture.window->memoryDisplay()->isVisible());
        QCOMPARE(fixture.core().state.linkKind, LinkKind::Ethernet);
        // QVERIFY2 puts the failing action's text in the message.
        for (QAction* action : {fixture.actions().showMemory, fixture.actions().diagnose,
                                fixture.actions().selectMode, fixture.actions().verify})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QVERIFY(fixture.core().state.canShowMemory && fixture.core().state.canDiagnose);
    }

    // Serial debugging must be allowed and the mode must be Debug before the action is enabled.
    void serialDebuggingAssistantOpensAfterThePortIsChosen() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hRtu));
        test::WindowFixture fixture(GatewayModel::Vela3hRtu);
        fixture.core().state.serialDebugAllowed = true;
        fixture.core().state.mode = WorkMode::Debug;
        fixture.window->actionController().refresh();
        QVERIFY(fixture.actions().serialDebug->isEnabled());
        const std::string pty = run.ptyPath();
        // The lambda captures the pty path by value, because it runs later, when the port dialog
        // opens.
        const test::ModalDriver driver([pty](QWidget* opened) {
            auto* dialog = qobject_cast<gui::CDlgSetSrialPort*>(opened);
            QVERIFY(dialog != nullptr);
            dialog->portList()->setEditText(QString::fromStdString(pty));
            dialog->accept();
        });
        fixture.actions().serialDebug->trigger();
        gui::CDlgSerialDebug2* debug = fixture.window->serialDebugWindow();
        QVERIFY(debug != nullptr);
        QVERIFY(debug->isVisible());
        // While the assistant is open, the memory display and Diagnose are held back.
        QVERIFY(!fixture.actions().showMemory->isEnabled());
        QVERIFY(!fixture.actions().diagnose->isEnabled());

        debug->dataEdit()->setText(QStringLiteral("0A"));
        QTest::mouseClick(debug->sendButton(), Qt::LeftButton);
        // Waits for the received text to read exactly "0A \r\n" after 0A has been sent.
        QTRY_COMPARE_WITH_TIMEOUT(debug->receivedText(), QStringLiteral("0A \r\n"), test::exchangeWaitMs);

        // Same pattern as the memory display: wait for the window's deletion, then all three tools
        // must be enabled again.
        QSignalSpy destroyed(debug, &QObject::destroyed);
        debug->close();
        QVERIFY(destroyed.wait(test::exchangeWaitMs));
        QVERIFY(fixture.actions().showMemory->isEnabled());
        QVERIFY(fixture.actions().diagnose->isEnabled());
        QVERIFY(fixture.actions().serialDebug->isEnabled());
    }
};

QTEST_MAIN(MemoryToolsMainWindowTest)
#include "memory_tools_main_window_test.moc"
