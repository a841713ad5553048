// One gateway session in the main window against vela-sim on loopback: the gateway is chosen
// once and every later operation uses it; the actions follow the core's table through every
// ending; Diagnose and the Modbus View leave the engineer's project alone.
#include "../shell/ModalDriver.h"
#include "../shell/WindowFixture.h"
#include "SearchDriving.h"
#include "TransferFixture.h"
#include "app/GatewayBackups.h"
#include "app/ProjectDocument.h"
#include "gateway/GatewayBackupsDialog.h"
#include "gateway/VerifyResultDialog.h"
#include "gateway/GatewayController.h"
#include "gateway/LinkTracePane.h"
#include "link/ConfigurationDownload.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"
#include "model/ModelCapture.h"
#include "network/CSearch.h"
#include "projectfile/ProjectFile.h"
#include "shell/CDlgSelectMode.h"
#include "tools/CDlgDiagnose.h"
#include "tools/CDlgMemoryDisplay.h"
#include "gateway/LinkTracePane.h"
#include "tools/ModbusViewWindow.h"
#include "tools/DeviceScanWindow.h"
#include "tools/LiveToolWindows.h"
#include "tools/ModbusValueModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QDockWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace korvan;

namespace {

constexpr int waitMs = 20000;

// Counts the search windows that open while it lives.
class SearchWatch : public QObject {
public:
    SearchWatch() { qApp->installEventFilter(this); }
    ~SearchWatch() override { qApp->removeEventFilter(this); }
    [[nodiscard]] int shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<gui::CSearch*>(watched) != nullptr)
            ++shown_;
        return false;
    }

private:
    int shown_ = 0;
};

// A project's path, caption, history and dirty flag, to see that nothing touched them.
struct ProjectMark {
    std::string path;
    std::string caption;
    bool canUndo = false;
    bool dirty = false;
    friend bool operator==(const ProjectMark&, const ProjectMark&) = default;
};

ProjectMark markOf(gui::Session& session) {
    return {session.document.currentPath(), session.document.caption(), session.document.history().canUndo(),
            session.state.projectDirty};
}

// What the Link Trace shows, once it has taken what was recorded.
QStringList traceTexts(gui::LinkTracePane& pane) {
    pane.takeRows();
    QStringList texts;
    const QAbstractItemModel* shown = pane.table()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        texts << shown->index(row, gui::LinkTraceModel::Description).data().toString();
    return texts;
}

void shoot(QWidget* widget, const char* name) {
    if (!qEnvironmentVariableIsSet("KORVAN_SHOTS"))
        return;
    widget->grab().save(QString::fromUtf8(qgetenv("KORVAN_SHOTS")) + QStringLiteral("/") + QString::fromUtf8(name));
}

// Chooses the mode in Select Mode with the mouse.
void chooseMode(test::WindowFixture& fixture, WorkMode mode) {
    const test::ModalDriver driver([mode](QWidget* opened) {
        auto* dialog = qobject_cast<gui::CDlgSelectMode*>(opened);
        QVERIFY(dialog != nullptr);
        QTest::mouseClick(mode == WorkMode::Debug ? dialog->debugButton() : dialog->configButton(),
                          Qt::LeftButton);
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    fixture.actions().selectMode->trigger();
    QCOMPARE(fixture.core().state.mode, mode);
}

// The window's session: the simulator's ports, nothing signed in, the search kept on loopback.
void prepare(test::WindowFixture& fixture, test::SimulatorRun& run) {
    LinkSettings ports = run.settings();
    ports.host.clear();
    fixture.core().link = ports;
    fixture.core().search = test::loopbackSearch(run);
    fixture.core().state.gatewayIp.clear();
    fixture.core().state.directAddress = false;
}

} // namespace

class GatewaySessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Signed in once: download (backup and verify), verify, Diagnose, the memory display, the
    // Modbus View and upload, and the search window shows only for the first.
    void signedInOnceForEveryOperation() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        prepare(fixture, run);
        fixture.window->resize(1200, 800);
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QVERIFY(fixture.window->gatewayLabel()->text().contains(QStringLiteral("not signed in")));
        shoot(fixture.window.get(), "27-status-not-signed-in.png");

        // A project with a file and a history of its own.
        ProjectHistory& history = fixture.core().document.history();
        ProjectHistory::Edit edit = history.begin(std::nullopt);
        edit.capture().addEverything();
        fixture.core().product.channel(1)->itemAt(channel_item::ResponseTimeout)->setValue("900");
        QVERIFY(history.commit(std::move(edit), "Response Timeout", std::nullopt));
        const std::string path = fixture.folder.file("plant.xml");
        QVERIFY(fixture.core().document.saveProject(path));
        QVERIFY(fixture.core().document.history().canUndo());

        SearchWatch searches;
        // Download: the search lists the simulator alone, selected; Enter signs in; OK downloads
        // with a backup first and a verify after.
        fixture.prompt().answerNext(Answer::Yes); // the gateway moves to the template's address
        const test::ModalDriver driver(
            [](QWidget* opened) {
                auto* search = qobject_cast<gui::CSearch*>(opened);
                QVERIFY(search != nullptr);
                QTRY_VERIFY_WITH_TIMEOUT(search->signInButton()->isEnabled(), 10000);
                QCOMPARE(search->list()->model()->rowCount(), 1);
                QCOMPARE(search->list()->currentIndex().row(), 0);
                QTest::keyClick(search->list(), Qt::Key_Return);
                QTimer::singleShot(0, qApp, [] {
                    QTRY_VERIFY_WITH_TIMEOUT(
                        qobject_cast<gui::CDlgupdown*>(QApplication::activeModalWidget()) != nullptr, 5000);
                    auto* dialog = qobject_cast<gui::CDlgupdown*>(QApplication::activeModalWidget());
                    QVERIFY(dialog->backUpBox()->isChecked());
                    QVERIFY(dialog->verifyBox()->isChecked());
                    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
                });
            },
            waitMs);
        fixture.actions().download->trigger();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(searches.shown(), 1);
        QCOMPARE(std::count(fixture.prompt().asked.begin(), fixture.prompt().asked.end(),
                            QuestionId::ContinueWithAddressChange),
                 1);
        QCOMPARE(fixture.prompt().asked.back(), QuestionId::RemoteReset);
        QVERIFY(fixture.window->verifyResultWindow() != nullptr);
        fixture.window->verifyResultWindow()->close();
        QCOMPARE(listBackups(fixture.folder.file("backups")).size(), std::size_t{1});
        const QString signedIn = fixture.window->gatewayText();
        QCOMPARE(signedIn, QStringLiteral("Vela-3H-TCP 127.0.0.1:%1").arg(run.settings().configurationPort));
        QVERIFY(fixture.window->gatewayLabel()->text().contains(signedIn));
        shoot(fixture.window.get(), "27-status-signed-in.png");

        // Debug mode: Verify asks for nothing and leaves the debug tools on.
        chooseMode(fixture, WorkMode::Debug);
        QVERIFY(fixture.actions().verify->isEnabled());
        fixture.actions().verify->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window->verifyResultWindow() != nullptr, waitMs);
        fixture.window->verifyResultWindow()->close();
        QVERIFY(fixture.actions().diagnose->isEnabled());
        QVERIFY(fixture.actions().showMemory->isEnabled());
        QVERIFY(!fixture.actions().download->isEnabled());

        // Diagnose: its own upload, no question, the project as it was.
        const ProjectMark before = markOf(fixture.core());
        const std::size_t asked = fixture.prompt().asked.size();
        fixture.actions().diagnose->trigger();
        gui::CDlgDiagnose* diagnose = fixture.window->diagnoseWindow();
        QTRY_VERIFY_WITH_TIMEOUT(diagnose->isVisible(), waitMs);
        QVERIFY(diagnose->showsGatewayConfiguration());
        QVERIFY(diagnose->openAsProjectButton()->isVisible());
        QVERIFY(markOf(fixture.core()) == before);
        QCOMPARE(fixture.prompt().asked.size(), asked);
        QVERIFY(!fixture.actions().showMemory->isEnabled());
        shoot(diagnose, "27-diagnose-open-as-project.png");
        diagnose->close();
        QVERIFY(fixture.actions().diagnose->isEnabled());
        QVERIFY(fixture.actions().showMemory->isEnabled());

        // The memory display opens over the same gateway.
        fixture.actions().showMemory->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window->memoryDisplay() != nullptr &&
                                     fixture.window->memoryDisplay()->isVisible(),
                                 waitMs);
        QVERIFY(!fixture.actions().diagnose->isEnabled());
        fixture.window->memoryDisplay()->close();
        QTRY_VERIFY(fixture.actions().diagnose->isEnabled());

        // The Modbus View reads the gateway, which holds the project: no warning.
        fixture.actions().modbusView->trigger();
        gui::ModbusViewWindow* view = fixture.window->modbusViewWindow();
        QVERIFY(view != nullptr);
        QSignalSpy checked(view, &gui::ModbusViewWindow::mapChecked);
        QTest::mouseClick(view->startButton(), Qt::LeftButton);
        QVERIFY(checked.wait(waitMs));
        QVERIFY(view->mapWarningLabel()->isHidden());
        QTest::mouseClick(view->startButton(), Qt::LeftButton);
        view->close();

        // Upload in Config mode: no search, no OK to press.
        chooseMode(fixture, WorkMode::Config);
        fixture.actions().upload->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, waitMs);
        QCOMPARE(fixture.prompt().shown.back(), std::string("Upload successfully"));
        QCOMPARE(searches.shown(), 1);
        QVERIFY(fixture.actions().download->isEnabled());
    }

    // The operation that signs in starts as soon as the search's Sign In is pressed: upload,
    // verify and Diagnose's upload have nothing left to choose, so no dialog waits for OK (a
    // dialog left waiting is rejected by the driver, and the operation never runs).
    void theOperationThatSignsInStartsAtOnce_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("upload") << QStringLiteral("upload");
        QTest::newRow("verify") << QStringLiteral("verify");
        QTest::newRow("Diagnose") << QStringLiteral("diagnose");
    }
    void theOperationThatSignsInStartsAtOnce() {
        QFETCH(QString, operation);
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        gui::Session& session = fixture.core();
        session.product.networkBus().ethernetItems().at(0)->setValue("Static");
        {
            auto link = test::coreLink(GatewayModel::Vela3hTcp, run);
            fixture.prompt().answerNext(Answer::Yes);
            ConfigurationDownload download(session.product, *link, fixture.prompt());
            QCOMPARE(download.downloadAll().code, ResultCode::Success);
        }
        session.state.projectDirty = false;
        prepare(fixture, run);
        if (operation == QStringLiteral("diagnose"))
            chooseMode(fixture, WorkMode::Debug);
        QVERIFY(!session.signedIn());

        SearchWatch searches;
        {
            const test::ModalDriver driver(
                [](QWidget* opened) {
                    auto* search = qobject_cast<gui::CSearch*>(opened);
                    QVERIFY(search != nullptr);
                    QTRY_VERIFY_WITH_TIMEOUT(search->signInButton()->isEnabled(), 10000);
                    QTest::keyClick(search->list(), Qt::Key_Return);
                },
                waitMs);
            if (operation == QStringLiteral("upload"))
                fixture.actions().upload->trigger();
            else if (operation == QStringLiteral("verify"))
                fixture.actions().verify->trigger();
            else
                fixture.actions().diagnose->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, waitMs);
        }
        QCOMPARE(searches.shown(), 1);
        QVERIFY(session.signedIn());
        if (operation == QStringLiteral("upload")) {
            QCOMPARE(fixture.prompt().shown.back(), std::string("Upload successfully"));
        } else if (operation == QStringLiteral("verify")) {
            // The verify ran: its window tells what it found.
            QTRY_VERIFY_WITH_TIMEOUT(fixture.window->verifyResultWindow() != nullptr, waitMs);
            QVERIFY(!fixture.window->verifyResultWindow()->summary()->text().isEmpty());
            fixture.window->verifyResultWindow()->close();
        } else {
            gui::CDlgDiagnose* diagnose = fixture.window->diagnoseWindow();
            QTRY_VERIFY_WITH_TIMEOUT(diagnose->isVisible(), waitMs);
            QVERIFY(diagnose->showsGatewayConfiguration());
            diagnose->close();
        }
    }

    // Every live window's exchanges reach the Link Trace, each described in its own protocol:
    // the Modbus View's register reads as Modbus frames beside the configuration read that
    // checks its map, Diagnose's upload and the memory display's reads as the gateway's frames.
    void theLiveWindowsTrafficReachesTheLinkTrace() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        gui::Session& session = fixture.core();
        session.product.networkBus().ethernetItems().at(0)->setValue("Static");
        {
            auto link = test::coreLink(GatewayModel::Vela3hTcp, run);
            fixture.prompt().answerNext(Answer::Yes);
            ConfigurationDownload download(session.product, *link, fixture.prompt());
            QCOMPARE(download.downloadAll().code, ResultCode::Success);
        }
        session.link = run.settings();
        session.state.gatewayIp = "127.0.0.1";
        session.signIn();
        chooseMode(fixture, WorkMode::Debug);
        fixture.window->resize(1400, 900);
        fixture.window->show();
        fixture.window->traceDock()->show();
        gui::LinkTracePane& pane = *fixture.window->tracePane();
        pane.takeRows();
        pane.clearButton()->click();

        // The Modbus View: one scan, then Stop.
        fixture.actions().modbusView->trigger();
        gui::ModbusViewWindow* view = fixture.window->modbusViewWindow();
        view->setLibraryFolder(KORVAN_BIN_DIR);
        QTest::mouseClick(view->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->statusLabel()->text().startsWith(QStringLiteral("Scan at")), waitMs);
        QTest::mouseClick(view->startButton(), Qt::LeftButton);
        view->close();
        QTRY_VERIFY_WITH_TIMEOUT(traceTexts(pane).filter(QStringLiteral("Modbus answer, ")).size() >= 1, waitMs);
        QStringList texts = traceTexts(pane);
        QVERIFY2(texts.filter(QRegularExpression(QStringLiteral("^Modbus read holding registers? \\d+"))).size() >= 1,
                 qPrintable(texts.join(QLatin1Char('\n'))));
        QVERIFY(texts.filter(QRegularExpression(QStringLiteral("^Modbus answer, \\d+ registers?, unit 1$"))).size() >= 1);
        // The map check read the gateway's configuration through the tunnel first.
        QVERIFY(texts.size() > texts.filter(QStringLiteral("Modbus ")).size());
        for (const QString& text : texts)
            QVERIFY2(!text.contains(QLatin1Char('[')), qPrintable(text));
        shoot(fixture.window.get(), "27-link-trace-modbus-view.png");

        // Diagnose's upload, then the memory display's reads.
        pane.clearButton()->click();
        fixture.actions().diagnose->trigger();
        gui::CDlgDiagnose* diagnose = fixture.window->diagnoseWindow();
        QTRY_VERIFY_WITH_TIMEOUT(diagnose->isVisible(), waitMs);
        diagnose->close();
        QTRY_VERIFY_WITH_TIMEOUT(traceTexts(pane).filter(QStringLiteral("channel record")).size() >= 1, waitMs);
        fixture.actions().showMemory->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window->memoryDisplay() != nullptr, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(traceTexts(pane).filter(QStringLiteral("memory read at")).size() >= 1, waitMs);
        fixture.window->memoryDisplay()->close();
        for (const QString& text : traceTexts(pane))
            QVERIFY2(!text.contains(QLatin1Char('[')), qPrintable(text));
    }

    // The gateway holds another configuration: the Modbus View says so above the table and
    // decodes with the gateway's map; "Show Differences" lists how they differ.
    void modbusViewSaysTheGatewayHoldsAnotherConfiguration() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        gui::Session& session = fixture.core();
        session.product.networkBus().ethernetItems().at(0)->setValue("Static");
        {
            auto link = test::coreLink(GatewayModel::Vela3hTcp, run);
            fixture.prompt().answerNext(Answer::Yes);
            ConfigurationDownload download(session.product, *link, fixture.prompt());
            QCOMPARE(download.downloadAll().code, ResultCode::Success);
        }
        // The project moves its first command's values: the gateway's map is another.
        COrlaCommand* command = session.product.channel(0)->currentNodes().at(0)->commandAt(0);
        command->setItemInt(command_item::ReceiveMemoryStart, 200);
        session.link = run.settings();
        session.state.gatewayIp = "127.0.0.1";
        session.signIn();
        chooseMode(fixture, WorkMode::Debug);
        fixture.actions().modbusView->trigger();
        gui::ModbusViewWindow* view = fixture.window->modbusViewWindow();
        view->setLibraryFolder(KORVAN_BIN_DIR);
        QSignalSpy checked(view, &gui::ModbusViewWindow::mapChecked);
        QTest::mouseClick(view->startButton(), Qt::LeftButton);
        QVERIFY(checked.wait(waitMs));
        QVERIFY(view->mapWarningLabel()->isVisible());
        QVERIFY(view->mapWarningLabel()->text().startsWith(
            QStringLiteral("The gateway holds another configuration: ")));
        QVERIFY(view->mapWarningLabel()->text().endsWith(QStringLiteral(" \u2014 values are decoded with the gateway's")));
        QVERIFY(view->showDifferencesButton()->isVisible());
        // The gateway's map: its first value is where the gateway keeps it, not at 200.
        QVERIFY(!view->rows()->index(0, 1).data().toString().startsWith(QStringLiteral("200")));
        QTRY_VERIFY_WITH_TIMEOUT(view->statusLabel()->text().startsWith(QStringLiteral("Scan at")), waitMs);
        view->resize(1280, 700);
        shoot(view, "27-modbus-view-warning.png");
        QTest::mouseClick(view->startButton(), Qt::LeftButton);
        view->close();
    }

    // A restore is a download: in Debug mode it is not offered and sends nothing.
    void restoreFollowsDownload() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().signIn();
        const std::string backup = fixture.folder.file("backup.xml");
        QVERIFY(saveToFile(fixture.core().product, backup).ok);
        chooseMode(fixture, WorkMode::Debug);
        QVERIFY(!fixture.window->gatewayController().offered().restore);
        fixture.window->gatewayController().restoreBackup(QString::fromStdString(backup));
        QVERIFY(run.simulator().frames().empty());
        // Gateway Backups lists them, without Restore.
        const test::ModalDriver driver([](QWidget* opened) {
            auto* dialog = qobject_cast<gui::GatewayBackupsDialog*>(opened);
            QVERIFY(dialog != nullptr);
            QVERIFY(dialog->restoreButton()->isHidden());
            dialog->reject();
        });
        fixture.actions().gatewayBackups->trigger();
        // Config mode with the memory display open: still nothing writes the gateway.
        chooseMode(fixture, WorkMode::Config);
        fixture.core().activity.windowOpened(LiveWindow::MemoryDisplay);
        QVERIFY(!fixture.window->gatewayController().offered().restore);
        QVERIFY(!fixture.window->gatewayController().offered().download);
        fixture.core().activity.windowClosed(LiveWindow::MemoryDisplay);
        QVERIFY(fixture.window->gatewayController().offered().restore);
    }

    // Diagnose's "Open as Project" takes the gateway's configuration into the main window,
    // through the save question, untitled.
    void openAsProjectTakesTheGatewaysConfiguration() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().signIn();
        const std::string path = fixture.folder.file("mine.xml");
        QVERIFY(fixture.core().document.saveProject(path));
        chooseMode(fixture, WorkMode::Debug);
        fixture.actions().diagnose->trigger();
        gui::CDlgDiagnose* diagnose = fixture.window->diagnoseWindow();
        QTRY_VERIFY_WITH_TIMEOUT(diagnose->isVisible(), waitMs);
        QCOMPARE(fixture.core().document.currentPath(), path);
        QTest::mouseClick(diagnose->openAsProjectButton(), Qt::LeftButton);
        QCOMPARE(fixture.core().document.currentPath(), std::string());
        QCOMPARE(fixture.window->windowTitle(), QString::fromUtf8(ProjectDocument::StartCaption));
        QVERIFY(fixture.core().state.projectDirty);
        diagnose->close();
    }

    // --gateway on the command line signs in at start-up: the status bar names it.
    void theCommandLinesGatewayIsSignedIn() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        GatewayOptions options;
        options.gateway = GatewayEndpoint{"127.0.0.1", 5020};
        fixture.core().presetGateway(options);
        QVERIFY(fixture.core().signedIn());
        QCOMPARE(fixture.window->gatewayText(), QStringLiteral("Vela-1H-TCP 127.0.0.1:5020"));
    }

    // Find Devices is one more operation of the session: its Scan signs in through the search
    // window when nobody has yet, later operations use that gateway, the other actions wait
    // while it runs, and its frames reach the Link Trace.
    void findDevicesScansTheSessionsGateway() {
        sim::SimOptions options = test::simulatorFor(GatewayModel::Vela3hTcp);
        sim::SimulatedDevice device;
        device.channel = 1;
        device.address = 0;
        device.tag = "TT-101";
        device.manufacturer = 38;
        options.devices = sim::DeviceSet{{{1, 0}, device}};
        options.lifetimeMs = 120000;
        test::SimulatorRun run(options);
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        prepare(fixture, run);
        chooseMode(fixture, WorkMode::Debug);
        QVERIFY(fixture.actions().findDevices->isEnabled());
        fixture.actions().findDevices->trigger();
        gui::DeviceScanWindow* scan = fixture.window->deviceScanWindow();
        QVERIFY(scan != nullptr);
        scan->setLibraryFolder(KORVAN_BIN_DIR);
        scan->channelBox(1)->setChecked(false);
        scan->channelBox(2)->setChecked(false);
        fixture.window->tracePane()->takeRows();
        QTest::mouseClick(fixture.window->tracePane()->clearButton(), Qt::LeftButton);

        SearchWatch searches;
        fixture.prompt().answerNext(Answer::Yes); // the PLC's data stop meanwhile
        const test::ModalDriver driver(
            [](QWidget* opened) {
                auto* search = qobject_cast<gui::CSearch*>(opened);
                QVERIFY(search != nullptr);
                QTRY_VERIFY_WITH_TIMEOUT(search->signInButton()->isEnabled(), 10000);
                QTest::keyClick(search->list(), Qt::Key_Return);
            },
            waitMs);
        QSignalSpy finished(scan, &gui::DeviceScanWindow::scanFinished);
        QTest::mouseClick(scan->scanButton(), Qt::LeftButton);
        QCOMPARE(searches.shown(), 1);
        QVERIFY(fixture.core().signedIn());
        QVERIFY(fixture.window->gatewayLabel()->text().contains(fixture.window->gatewayText()));
        // While it runs, nothing else reaches the gateway.
        QVERIFY(fixture.core().activity.running());
        for (QAction* action : {fixture.actions().findDevices, fixture.actions().verify, fixture.actions().diagnose,
                                fixture.actions().showMemory, fixture.actions().changeGateway,
                                fixture.actions().selectMode})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QVERIFY(finished.wait(60000));
        QVERIFY(!fixture.core().activity.running());
        QCOMPARE(scan->table(0)->item(0, 1)->text(), QStringLiteral("TT-101"));
        QVERIFY(scan->statusLabel()->text().contains(QStringLiteral("restored and verified")));
        for (QAction* action : {fixture.actions().findDevices, fixture.actions().verify, fixture.actions().diagnose,
                                fixture.actions().showMemory, fixture.actions().changeGateway})
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));

        // The scan configuration's download and the restore went through the Link Trace.
        fixture.window->tracePane()->takeRows();
        QStringList descriptions;
        const QAbstractItemModel* rows = fixture.window->tracePane()->table()->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            descriptions << rows->index(row, gui::LinkTraceModel::Description).data().toString();
        // Two scan configurations and the restore, each with Channel1's frame.
        QVERIFY2(descriptions.filter(QStringLiteral("channel frame 'C', channel 1")).size() >= 3,
                 qPrintable(descriptions.join(QLatin1Char('\n'))));

        // Later operations use the same gateway: Verify asks for none.
        fixture.actions().verify->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window->verifyResultWindow() != nullptr, waitMs);
        fixture.window->verifyResultWindow()->close();
        QCOMPARE(searches.shown(), 1);
    }
};

QTEST_MAIN(GatewaySessionTest)
#include "session_test.moc"
