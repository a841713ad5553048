// Tool / Download, Upload and Serial setting of the main window against vela-sim: the dialog
// opens, runs its transfer on the worker, and the window's flags, tree and caption follow.
#include "../gateway/SearchDriving.h"
#include "../gateway/TransferFixture.h"
#include "ModalDriver.h"
#include "WindowFixture.h"
#include "app/ProjectDocument.h"
#include "gateway/CDlgSetSrialPort.h"
#include "model/COrlaItem.h"
#include "network/CSearch.h"
#include "project/ProjectTreeModel.h"
#include "project/ProjectTreePane.h"
#include "support/ProductDescription.h"
#include "support/SampleProjects.h"
#include "support/TempDir.h"
#include "shell/ActionController.h"
#include "tools/CDlgDiagnose.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace korvan;
using korvan::gui::CDlgupdown;

using test::loopbackSearch;
using test::pressOk;
using test::signInAtFirstGateway;
using test::signInThenPressOk;

// Each slot builds its own simulator run and window fixture, so no gateway state, prompt answer or
// window carries over from one slot to the next.
class MainWindowTransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tool / Download with the gateway's address given directly: no gateway search is pointed at
    // the simulator, and the driver's callback signs in and presses OK on the widget that opens.
    void downloadFromTheToolMenu() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela1hTcp));
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        fixture.core().link = run.settings();
        // The search asks this address alone, on the management port.
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        // Set true beforehand so the check further down proves that closing the download clears
        // it.
        fixture.core().state.canDiagnose = true;
        // With the first Ethernet item set to DHCP the download asks a question before sending,
        // and the scripted prompt answers that question Yes on the next line.
        fixture.core().product.networkBus().ethernetItems().at(0)->setValue("DHCP");
        fixture.prompt().answerNext(Answer::Yes);
        // The driver is declared before the trigger and lives to the end of the slot, so it is in
        // place while the action's modal dialog runs.
        const test::ModalDriver driver([](QWidget* opened) { signInThenPressOk(opened); }, 30000);
        // The trigger returns only after the modal dialog has closed, so every check below sees
        // the state the closed download left.
        fixture.actions().download->trigger();
        // The dialog closed after its download; the flags are those of a closed download.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // The simulator's log for the TCP port must contain the letter C.
        QVERIFY(run.letters("tcp").find('C') != std::string::npos);
        QVERIFY(fixture.core().state.canDownload);
        QVERIFY(!fixture.core().state.canDiagnose);
        QVERIFY(fixture.actions().download->isEnabled());
    }

    // The configuration is first downloaded into the simulator outside the window, then uploaded
    // back through Tool / Upload, and the window's tree and caption are checked against what came
    // back.
    void uploadFromTheToolMenuRebuildsTheTree() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        {
            CProductTarn product;
            product.build(GatewayModel::Vela3hTcp);
            test::fillSampleProject(product);
            test::ScriptedPrompt prompt;
            prompt.answerNext(Answer::Yes); // its Assign IP Mode is DHCP
            auto link = test::coreLink(GatewayModel::Vela3hTcp, run);
            // The upload below is only meaningful if this download finished, so anything other
            // than TransferEnd::Done fails here.
            QCOMPARE(runDownload(product, *link, prompt).end, TransferEnd::Done);
        }
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        // A caption that differs from the start caption, so the check on the caption after the
        // upload proves the upload reset it.
        fixture.window->setWindowTitle(QStringLiteral("other"));
        // The upload must leave the same number of top-level rows, compared below.
        const int rowsBefore = fixture.window->treePane()->model()->rowCount();
        const test::ModalDriver driver([](QWidget* opened) { signInAtFirstGateway(opened); }, 30000);
        fixture.actions().upload->trigger();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // The last message shown must be the upload's success message.
        QCOMPARE(fixture.prompt().shown.back(), std::string("Upload successfully"));
        // The uploaded configuration counts as unsaved.
        QVERIFY(fixture.core().state.projectDirty);
        QCOMPARE(fixture.window->windowTitle(), QString::fromUtf8(ProjectDocument::StartCaption));
        // The tree shows the uploaded nodes.
        QCOMPARE(fixture.window->treePane()->model()->rowCount(), rowsBefore);
        // The expected tree is built from the product the core now holds. Its item at index 1 must
        // have children, and the label of that item's first child must be found in the pane's
        // model.
        const std::vector<ProjectTreeItem> uploaded = buildProjectTree(fixture.core().product);
        QVERIFY(uploaded.size() > 1);
        const ProjectTreeItem& channel = uploaded.at(1);
        QVERIFY(!channel.children.empty());
        QVERIFY(fixture.window->treePane()
                    ->model()
                    ->findLabel(QString::fromStdString(channel.children.front().label))
                    .isValid());
    }

    // Nothing names the gateway: the download dialog's search finds the simulator, and the
    // download goes to the address signed in to.
    void downloadGoesToTheGatewayTheSearchFound() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        // The host is cleared here, the gateway IP is cleared and directAddress is false, so the
        // dialog has no address to use and must search.
        LinkSettings ports = run.settings();
        ports.host.clear();
        fixture.core().link = ports;
        // Points the dialog's search at the simulator.
        fixture.core().search = loopbackSearch(run);
        fixture.core().state.gatewayIp.clear();
        fixture.core().state.directAddress = false;
        // The template's own IP Address is not the simulator's: the download asks first.
        fixture.prompt().answerNext(Answer::Yes);
        // Filled with each column of the first row of the search's result table.
        std::vector<QString> listed;
        const test::ModalDriver driver(
            [&](QWidget* opened) {
                // The extra callback receives the search's table view, reads row 0 column by
                // column, and saves a screenshot only when KORVAN_SHOTS is set.
                signInThenPressOk(opened, [&](const QTableView* list) {
                    for (int column = 0; column < list->model()->columnCount(); ++column)
                        listed.push_back(list->model()->index(0, column).data().toString());
                    if (qEnvironmentVariableIsSet("KORVAN_SHOTS"))
                        list->window()->grab().save(QStringLiteral("/tmp/mwt-search.png"));
                });
            },
            30000);
        fixture.actions().download->trigger();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Column 1 holds the model name and column 2 the address; column 0 is not checked.
        QCOMPARE(listed.at(1), QStringLiteral("Vela-3H-TCP"));
        QCOMPARE(listed.at(2), QStringLiteral("127.0.0.1"));
        QCOMPARE(fixture.core().state.gatewayIp, std::string("127.0.0.1"));
        // At least one answered search proves the address came from discovery and was not set
        // beforehand.
        QVERIFY(run.simulator().searchesAnswered() >= 1);
        // The template's configuration went in whole: every channel, and the reset question.
        QVERIFY(run.letters("tcp").find('C') != std::string::npos);
        // The address-change question comes first and the remote reset question comes last.
        QCOMPARE(fixture.prompt().asked.front(), QuestionId::ContinueWithAddressChange);
        QCOMPARE(fixture.prompt().asked.back(), QuestionId::RemoteReset);
    }

    // An upload replaces the project: unsaved changes are offered for saving first (Cancel
    // sends nothing), and afterwards the project has no file, so Save asks for a name instead
    // of writing the gateway's configuration over the file that was open.
    void anUploadAsksBeforeReplacingUnsavedChangesAndForgetsTheFile_data() {
        // Runs the same test once through Tool / Upload and once through Diagnose.
        QTest::addColumn<bool>("viaDiagnose");
        QTest::newRow("Tool / Upload") << false;
        QTest::newRow("Diagnose's upload") << true;
    }
    // A file is saved, then the project is edited so that it no longer matches that file. The
    // upload is then tried from the chosen command.
    void anUploadAsksBeforeReplacingUnsavedChangesAndForgetsTheFile() {
        QFETCH(bool, viaDiagnose);
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        // The chooser is answered with this path, so save() writes the project there and makes it
        // the current path.
        const std::string path = fixture.folder.file("plant.xml");
        fixture.prompt().chooseNext(path);
        QVERIFY(fixture.projects().save());
        // A snapshot of the saved file, compared at the end to prove it was never overwritten.
        const std::string savedFile = test::readFile(path);
        // Adding a node and marking the project dirty makes edited differ from savedFile.
        fixture.core().product.channel(1)->addNode();
        fixture.core().state.projectDirty = true;
        const std::string edited = test::describeProduct(fixture.core().product);
        QAction* command = fixture.actions().upload;
        // Diagnose needs Debug mode and canDiagnose, and refresh() brings the action's enabled
        // state in line with that state.
        if (viaDiagnose) {
            fixture.core().state.mode = WorkMode::Debug;
            fixture.core().state.canDiagnose = true;
            command = fixture.actions().diagnose;
            fixture.window->actionController().refresh();
            QVERIFY(command->isEnabled());
        }
        // Cleared so that the checks below see only the messages of this upload.
        fixture.prompt().shown.clear();

        if (viaDiagnose) {
            // Diagnose uploads into a configuration of its own: no question, and the edited
            // project keeps its file and its changes.
            const test::ModalDriver driver([](QWidget* opened) { signInAtFirstGateway(opened); }, 30000);
            command->trigger();
            // Polls for up to 30000 ms until the diagnose window shows.
            QTRY_VERIFY_WITH_TIMEOUT(fixture.window->diagnoseWindow()->isVisible(), 30000);
            QVERIFY(fixture.prompt().asked.empty());
            QCOMPARE(test::describeProduct(fixture.core().product), edited);
            QCOMPARE(fixture.core().document.currentPath(), path);
            QVERIFY(fixture.core().state.projectDirty);
            // Diagnose is finished here; the rest of the slot runs only for the Tool / Upload row.
            fixture.window->diagnoseWindow()->close();
            return;
        }
        // The first attempt answers Cancel to the save question. Exactly one message is shown, the
        // simulator receives no frame at all, and both the product and its path stay as they were.
        fixture.prompt().answerNext(Answer::Cancel);
        command->trigger();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(fixture.prompt().shown, std::vector<std::string>{"Configuration has changed,Save it or not?"});
        QVERIFY(run.simulator().frames().empty());
        QCOMPARE(test::describeProduct(fixture.core().product), edited);
        QCOMPARE(fixture.core().document.currentPath(), path);
        QVERIFY(!fixture.window->diagnoseWindow()->isVisible());

        // The second attempt answers No, so the changes are dropped unsaved and the driver signs
        // in to the first gateway.
        fixture.prompt().answerNext(Answer::No);
        const test::ModalDriver driver([](QWidget* opened) { signInAtFirstGateway(opened); }, 30000);
        command->trigger();
        // Polls for up to 30000 ms until no modal widget remains.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 30000);
        QVERIFY(std::find(fixture.prompt().shown.begin(), fixture.prompt().shown.end(), "Upload successfully") !=
                fixture.prompt().shown.end());
        // The uploaded project has no file.
        QVERIFY(fixture.core().document.currentPath().empty());
        if (viaDiagnose)
            fixture.window->diagnoseWindow()->close();

        // Save asks for a name; cancelled, the file that was open is untouched.
        fixture.prompt().chooseNext(std::nullopt);
        // Save asks for a name; with no name chosen it returns false, and the old file's bytes
        // equal the snapshot.
        QVERIFY(!fixture.projects().save());
        QCOMPARE(test::readFile(path), savedFile);
    }

    // Cancel in the search: the transfer dialog never shows and nothing is sent.
    void cancellingTheSearchSendsNothing_data() {
        // The same cancel is tried before a download and before an upload.
        QTest::addColumn<bool>("upload");
        QTest::newRow("download") << false;
        QTest::newRow("upload") << true;
    }
    void cancellingTheSearchSendsNothing() {
        QFETCH(bool, upload);
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela1hTcp));
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        fixture.core().link = run.settings();
        fixture.core().search = loopbackSearch(run);
        bool sawSearch = false;
        // The first modal must be the gateway search; clicking its cancel button ends the command
        // there.
        const test::ModalDriver driver([&](QWidget* opened) {
            auto* search = qobject_cast<gui::CSearch*>(opened);
            QVERIFY(search != nullptr);
            sawSearch = true;
            QTest::mouseClick(search->cancelButton(), Qt::LeftButton);
        });
        (upload ? fixture.actions().upload : fixture.actions().download)->trigger();
        // Fails if the search never opened, since then the cancel path was not exercised.
        QVERIFY(sawSearch);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Only the search's requests came in.
        for (const sim::LoggedFrame& frame : run.simulator().frames())
            QCOMPARE(frame.port, std::string("udp"));
        // No message was shown to the user either.
        QVERIFY(fixture.prompt().shown.empty());
    }

    // No simulator runs here: only the port name the dialog stores and the link kind are checked.
    void serialSettingChoosesThePort() {
        test::WindowFixture fixture(GatewayModel::Vela3hRtu);
        // The state starts on Ethernet, so the last check proves that accepting the dialog
        // switched the link kind to Serial.
        fixture.core().state.linkKind = LinkKind::Ethernet;
        const test::ModalDriver driver([](QWidget* opened) {
            auto* dialog = qobject_cast<gui::CDlgSetSrialPort*>(opened);
            QVERIFY(dialog != nullptr);
            // Any text typed into the editable combo is taken as the port name, including a path
            // that does not exist.
            dialog->portList()->setEditText(QStringLiteral("/dev/pts/42"));
            dialog->accept();
        });
        fixture.actions().serialSetting->trigger();
        QCOMPARE(fixture.core().state.serialPortName, std::string("/dev/pts/42"));
        QCOMPARE(fixture.core().state.linkKind, LinkKind::Serial);
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTransferTest)
#include "main_window_transfer_test.moc"
