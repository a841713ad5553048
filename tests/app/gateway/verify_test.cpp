// Verify, the download's backup and verify boxes, the verify result and the backups window,
// against vela-sim run in-process.
#include "../shell/ModalDriver.h"
#include "../shell/WindowFixture.h"
#include "SearchDriving.h"
#include "TransferFixture.h"
#include "app/GatewayBackups.h"
#include "app/GatewayVerify.h"
#include "app/GuardedDownload.h"
#include "gateway/GatewayBackupsDialog.h"
#include "gateway/VerifyResultDialog.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"
#include "os/FileSystem.h"
#include "project/ProjectTreePane.h"
#include "projectfile/ProjectFile.h"
#include "support/LinkProjects.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

using namespace korvan;
using korvan::gui::CDlgupdown;
using korvan::gui::TransferDirection;

// Registers GatewayModel with Qt's meta-type system so it can be a QTest data column and be read
// back by QFETCH in the data-driven download test.
Q_DECLARE_METATYPE(korvan::GatewayModel)

namespace {

// Upper bound in milliseconds, 45 seconds, on every wait for a whole transfer or verify against
// the simulator, in the spies and the QTRY polls alike.
constexpr int transferLimitMs = 45000;

// Pictures of the windows for the record, when KORVAN_SHOTS names a folder.
void shoot(QWidget* widget, const char* name) {
    // An unset or empty variable turns the pictures off; otherwise each one is saved in that
    // folder as i20-<name>.png, so the name download-dialog gives i20-download-dialog.png.
    const QString folder = qEnvironmentVariable("KORVAN_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QStringLiteral("/i20-%1.png").arg(QLatin1String(name)));
}

// Fills the shared round-trip project, then sets the receive length of the first command of
// channel 0's first node. Calls with 24 and 30 therefore give projects that differ in that one
// item. TCP models also get the loopback address, so the link reaches the simulator on this
// machine.
void fill(CProductTarn& product, int receiveLength) {
    test::fillRoundTripProject(product);
    product.channel(0)->currentNodes().at(0)->commandAt(0)->setItemInt(command_item::ReceiveLengthBytes,
                                                                       receiveLength);
    if (isTcpModel(product.gatewayModel()))
        product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
}

// Puts a known project into the simulated gateway over a plain core link with no dialog, so later
// steps start from a gateway holding receiveLength. A failing QCOMPARE here returns from this
// helper only; the test goes on with the failure already recorded.
void downloadToGateway(GatewayModel model, const test::SimulatorRun& run, int receiveLength) {
    CProductTarn product;
    product.build(model);
    fill(product, receiveLength);
    test::ScriptedPrompt prompt;
    auto link = test::coreLink(model, run);
    QCOMPARE(runDownload(product, *link, prompt).end, TransferEnd::Done);
}

// The spy is attached before the click so a transferEnded emitted while the click is handled is
// still counted. Returns false when the transfer has not ended within transferLimitMs.
bool pressOkAndWait(CDlgupdown& dialog) {
    QSignalSpy ended(&dialog, &CDlgupdown::transferEnded);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    return ended.wait(transferLimitMs);
}

} // namespace

class VerifyWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both boxes start checked, and their state is kept in the given settings file, so the next
    // download dialog starts with it. The upload dialog has neither box.
    void boxesAreOnByDefaultAndRemembered() {
        test::TempDir folder;
        QSettings settings(QString::fromStdString(folder.file("settings.ini")), QSettings::IniFormat);
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        {
            // This dialog lives only in the block, so it is gone before the next dialog reads the
            // same settings; the unchecked verify box must have reached the file by then.
            CDlgupdown dialog(fixture.session, TransferDirection::Download);
            dialog.rememberChecksIn(&settings);
            QVERIFY(dialog.backUpBox()->isChecked());
            QVERIFY(dialog.verifyBox()->isChecked());
            QCOMPARE(dialog.backUpBox()->text(), QStringLiteral("Back up the gateway's configuration first"));
            QCOMPARE(dialog.verifyBox()->text(), QStringLiteral("Verify after download"));
            QCOMPARE(dialog.verifyBox()->accessibleName(), dialog.verifyBox()->text());
            QTest::mouseClick(dialog.verifyBox(), Qt::LeftButton);
            QVERIFY(!dialog.verifyBox()->isChecked());
        }
        CDlgupdown again(fixture.session, TransferDirection::Download);
        again.rememberChecksIn(&settings);
        // Only the box that was clicked changed: verify reads back unchecked while back up stays
        // on.
        QVERIFY(!again.verifyBox()->isChecked());
        QVERIFY(again.backUpBox()->isChecked());
        CDlgupdown upload(fixture.session, TransferDirection::Upload);
        QVERIFY(upload.backUpBox() == nullptr && upload.verifyBox() == nullptr);
    }

    // Both boxes on: the gateway's configuration is backed up before the download and read
    // back after it.
    void downloadBacksUpAndVerifies_data() {
        // Each row runs the whole test once, one over TCP and one over a serial line.
        QTest::addColumn<GatewayModel>("model");
        QTest::newRow("Vela-3H-TCP over TCP") << GatewayModel::Vela3hTcp;
        QTest::newRow("Vela-3H-RTU over a pseudo-terminal") << GatewayModel::Vela3hRtu;
    }
    void downloadBacksUpAndVerifies() {
        // The simulator first holds a project with receive length 24, and the dialog then
        // downloads one with 30, so the backup and the new project can be told apart.
        QFETCH(GatewayModel, model);
        test::SimulatorRun run(test::simulatorFor(model));
        downloadToGateway(model, run, 24);
        test::TempDir folder;
        test::TransferSession fixture(model, run);
        fill(fixture.session.product, 30);
        CDlgupdown dialog(fixture.session, TransferDirection::Download);
        dialog.setBackupFolder(QString::fromStdString(folder.file("backups")));
        // The dialog must prepare against this simulator's choosers before it is shown and OK is
        // pressed.
        QVERIFY(dialog.prepare(test::choosersFor(run)));
        dialog.show();
        shoot(&dialog, model == GatewayModel::Vela3hTcp ? "download-dialog" : "download-dialog-serial");
        QVERIFY(pressOkAndWait(dialog));
        QCOMPARE(dialog.outcome()->end, TransferEnd::Done);
        QVERIFY(dialog.guarded().verified);
        QVERIFY(dialog.guarded().differences.empty());
        // Exactly one backup is written for the guarded download, and the dialog reports that same
        // file's path.
        const auto backups = listBackups(folder.file("backups"));
        QCOMPARE(backups.size(), std::size_t{1});
        QCOMPARE(backups[0].path, dialog.guarded().backupPath);
        // The backup holds what the gateway held before: the first project.
        CProductTarn before;
        before.build(model);
        fill(before, 24);
        AppState state;
        CProductTarn backup;
        backup.build(model);
        test::ScriptedPrompt prompt;
        // The backup is loaded into a freshly built product and compared, with file options,
        // against a rebuilt receive-length-24 project. An empty difference list proves the backup
        // was taken before the download overwrote the gateway.
        QVERIFY(loadFromFile(backup, prompt, backups[0].path).ok());
        QVERIFY(compareProducts(before, backup, fileComparisonOptions(model)).empty());
    }

    // The project changed after the download: Tool / Verify lists the difference, and a
    // double click selects its command in the tree.
    void toolVerifyListsTheDifferences() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        downloadToGateway(GatewayModel::Vela3hTcp, run, 24);
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        // The window's link is pointed at the simulator by direct address on loopback, and its
        // project is made the same receive-length-24 project the gateway now holds, so the first
        // verify must find no difference.
        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        fixture.core().product.rebuild(GatewayModel::Vela3hTcp);
        fill(fixture.core().product, 24);
        // The tree is rebuilt from the new product so its items refer to the commands and channels
        // that the selection checks below compare against.
        fixture.window->treePane()->rebuild(false);
        fixture.window->show();
        {
            // The driver handles the sign-in window that the first verify opens. It lives only in
            // this block, since the second verify is expected to open no such window.
            const test::ModalDriver driver([](QWidget* opened) { test::signInAtFirstGateway(opened); }, 30000);
            fixture.actions().verify->trigger();
        }
        // QTRY keeps the event loop running while polling, so the verify can run and open its
        // result window.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window->verifyResultWindow() != nullptr, transferLimitMs);
        QCOMPARE(fixture.window->verifyResultWindow()->summary()->text(),
                 QStringLiteral("The gateway holds the project."));
        shoot(fixture.window->verifyResultWindow(), "verify-holds");
        fixture.window->verifyResultWindow()->close();

        // The command's pointer is kept because a double click on its difference row must select
        // this very object in the tree.
        COrlaCommand* changed = fixture.core().product.channel(0)->currentNodes().at(0)->commandAt(0);
        changed->setItemInt(command_item::ReceiveLengthBytes, 30);
        // Two changes, one in a command and one in channel 1, give exactly two difference rows;
        // the poll below waits for both rows, not just for the window.
        fixture.core().product.channel(1)->itemAt(channel_item::ResponseTimeout)->setValue("900");
        // Signed in by the first verify: the second asks for nothing and starts at once.
        fixture.actions().verify->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window->verifyResultWindow() != nullptr &&
                                     fixture.window->verifyResultWindow()->list()->topLevelItemCount() == 2,
                                 transferLimitMs);
        gui::VerifyResultDialog* result = fixture.window->verifyResultWindow();
        // A verify run from the Tool menu has no backup behind it, so its window has no restore
        // button, unlike the windows built with true further down.
        QVERIFY(result->restoreButton() == nullptr);
        QTreeWidget* list = result->list();
        QCOMPARE(list->topLevelItem(0)->text(0),
                 QStringLiteral("Channel1 / Node(0) / Command ID3 / Length of Receiving Data (BYTE)"));
        // Column 1 shows the project's value and column 2 the gateway's: 30 is what was just set,
        // 24 is what the gateway was given.
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("30"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("24"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Channel2 / Response Timeout"));
        shoot(result, "verify-differences");

        // Row rectangles are in viewport coordinates, so the clicks go to the viewport at each
        // row's centre.
        const QRect first = list->visualItemRect(list->topLevelItem(0));
        QSignalSpy activated(result, &gui::VerifyResultDialog::differenceActivated);
        // The view takes a double click on the row it was pressed on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
        // One activation signal for the double click; after it, the tree's selection must be the
        // changed command, by kind and by pointer.
        QCOMPARE(activated.count(), 1);
        const auto selection = fixture.core().tree.selection();
        QVERIFY(selection.has_value());
        QCOMPARE(selection->kind, TreeItemKind::Command);
        QCOMPARE(selection->command, changed);
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // The channel-level difference selects the channel item itself, here channel 1's object.
        QCOMPARE(fixture.core().tree.selection()->kind, TreeItemKind::Channel);
        QCOMPARE(fixture.core().tree.selection()->channel, fixture.core().product.channel(1));
        // Same picture rule as shoot, but taken of the whole main window after the selections.
        if (!qEnvironmentVariableIsEmpty("KORVAN_SHOTS"))
            fixture.window->grab().save(qEnvironmentVariable("KORVAN_SHOTS") +
                                        QStringLiteral("/i20-main-window.png"));
    }

    // The gateway gives back something else than it was sent (a command record comes back as
    // rubbish, which a basic record is not checked against): the download's verify finds it,
    // with the backup made before.
    void verifyAfterDownloadFindsWhatTheGatewayGaveBack() {
        // A serial model, where the fault plan below corrupts one frame of the verify that follows
        // the guarded download.
        const GatewayModel model = GatewayModel::Vela3hRtu;
        test::TempDir folder;
        CProductTarn project;
        project.build(model);
        fill(project, 30);
        // How many frames the backup, the download and the verify take, and the verify alone.
        std::size_t verifyStart = 0;
        {
            // A fault-free run counts frames: first the guarded download's backup, download and
            // verify together, then a lone verify on the same simulator.
            test::SimulatorRun counting(test::simulatorFor(model));
            test::ScriptedPrompt prompt;
            auto link = test::coreLink(model, counting);
            const GuardedDownloadOptions options{true, folder.file("counting"), "pty", true};
            QCOMPARE(runGuardedDownload(project, *link, prompt, options).download.end, TransferEnd::Done);
            const std::size_t all = counting.simulator().frames().size();
            auto again = test::coreLink(model, counting);
            QVERIFY(verifyGateway(project, *again, prompt).holds());
            // The lone verify took frames().size() - all frames, so the guarded run's verify began
            // that many frames before the end of the guarded run. For instance, 50 frames in all
            // and 12 for the lone verify give verifyStart 38. This holds only if both verifies
            // send the same number of frames.
            verifyStart = all - (counting.simulator().frames().size() - all);
        }
        // The verify's fourth frame, after the identification, the network block and the
        // channel record, asks for the first command.
        sim::FaultPlan faults;
        // The faulted run must send the same frames in the same order as the counting run up to
        // this point; with the example above this gives 42.
        faults.garbageAt = static_cast<int>(verifyStart + 4);
        test::SimulatorRun run(test::simulatorFor(model, faults));
        test::TransferSession fixture(model, run);
        fill(fixture.session.product, 30);
        CDlgupdown dialog(fixture.session, TransferDirection::Download);
        dialog.setBackupFolder(QString::fromStdString(folder.file("backups")));
        QVERIFY(dialog.prepare(test::choosersFor(run)));
        dialog.show();
        QVERIFY(pressOkAndWait(dialog));
        // The transfer itself still ends Done; only the verify step notices the corrupted reply
        // and reports differences, and the backup taken first is still named.
        QCOMPARE(dialog.outcome()->end, TransferEnd::Done);
        QVERIFY(dialog.guarded().verified);
        QVERIFY(!dialog.guarded().differences.empty());
        QVERIFY(!dialog.guarded().backupPath.empty());
        // A result window built with true, as after a download, offers the restore button and
        // shows one row per difference.
        gui::VerifyResultDialog window(dialog.guarded().differences, true);
        QVERIFY(window.restoreButton() != nullptr);
        QCOMPARE(window.list()->topLevelItemCount(), static_cast<int>(dialog.guarded().differences.size()));
    }

    // A verify after the download that finds the gateway holding something else: the window
    // offers the backup.
    void differencesAfterADownloadOfferTheBackup() {
        // Built directly from one difference, with no gateway or transfer involved, to test only
        // the window's restore path.
        std::vector<ProductDifference> differences{
            {"Channel1 / Response Timeout", "256", "900", {}},
        };
        gui::VerifyResultDialog window(differences, true);
        QVERIFY(window.restoreButton() != nullptr);
        QCOMPARE(window.restoreButton()->text(), QStringLiteral("Restore the backup"));
        window.show();
        shoot(&window, "verify-after-download");
        QSignalSpy restore(&window, &gui::VerifyResultDialog::restoreRequested);
        // Restore emits restoreRequested once and hides the window, leaving the actual restore to
        // whoever listens.
        QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
        QCOMPARE(restore.count(), 1);
        QVERIFY(!window.isVisible());
    }

    // Gateway Backups lists the backups; Restore downloads one into the gateway, Open as
    // Project opens it.
    void backupsWindowRestoresAndOpens() {
        // The simulator first holds the receive-length-24 project, which is uploaded and saved
        // twice as backups before a receive-length-30 project replaces it.
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
        downloadToGateway(GatewayModel::Vela3hTcp, run, 24);
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        // The backup made before the gateway got the other project.
        const std::string folder = fixture.window->backupFolder().toStdString();
        {
            test::ScriptedPrompt prompt;
            auto link = test::coreLink(GatewayModel::Vela3hTcp, run);
            // Uploads what the gateway holds and saves it under two backup names that differ only
            // in their time stamp, in the folder the window's backups window reads.
            const VerifyOutcome backup = uploadGateway(GatewayModel::Vela3hTcp, *link, prompt);
            QVERIFY(backup.uploaded());
            // The folder may not exist yet, and saving needs it.
            QVERIFY(os::makeFolders(folder));
            QVERIFY(saveToFile(*backup.gateway, newBackupPath(folder, GatewayModel::Vela3hTcp, "127.0.0.1",
                                                              "2026-12-13 10:56:30"))
                        .ok);
            QVERIFY(saveToFile(*backup.gateway, newBackupPath(folder, GatewayModel::Vela3hTcp, "127.0.0.1",
                                                              "2026-12-13 11:20:05"))
                        .ok);
        }
        // Now the gateway holds something else, so a restore has a visible effect.
        downloadToGateway(GatewayModel::Vela3hTcp, run, 30);

        // Set only at the end of the innermost callback, so it proves the whole chain of windows
        // ran.
        bool restored = false;
        const test::ModalDriver driver(
            [&](QWidget* opened) {
                auto* backups = qobject_cast<gui::GatewayBackupsDialog*>(opened);
                QVERIFY(backups != nullptr);
                QCOMPARE(backups->list()->topLevelItemCount(), 2);
                // Two rows, the later time stamp first.
                QCOMPARE(backups->list()->topLevelItem(0)->text(2), QStringLiteral("2026-12-13 11:20:05"));
                shoot(backups, "gateway-backups");
                // Restore opens the search, then the Restore dialog.
                QTimer::singleShot(0, qApp, [&] {
                    // Waits until the search window has taken over from the backups window.
                    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != backups, 5000);
                    test::signInThenPressOk(QApplication::activeModalWidget(), {}, [&](QWidget* transfer) {
                        QCOMPARE(transfer->windowTitle(), QStringLiteral("Restore"));
                        shoot(transfer, "restore-dialog");
                        test::pressOk(transfer);
                        // The pointer is copied into this callback so it does not rely on
                        // references into callbacks that may have returned by the time it fires.
                        QTimer::singleShot(0, qApp, [&, backups] {
                            // The backups window is modal again only after the Restore transfer
                            // has finished and closed, so Open is pressed on the restored state.
                            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == backups,
                                                     transferLimitMs);
                            restored = true;
                            QTest::mouseClick(backups->openButton(), Qt::LeftButton);
                        });
                    });
                });
                QTest::mouseClick(backups->restoreButton(), Qt::LeftButton);
            },
            60000);
        // Returns when the modal backups window closes, after the driver's callbacks have run, so
        // restored can be checked right after.
        fixture.actions().gatewayBackups->trigger();
        QVERIFY(restored);
        // The message must name the first backup listed, the one at the top of the window, which
        // Restore used.
        QVERIFY(std::find(fixture.prompt().shown.begin(), fixture.prompt().shown.end(),
                          "The gateway's configuration was restored from " + listBackups(folder)[0].path +
                              ".") != fixture.prompt().shown.end());
        // The gateway holds the backup again, and the window's project is the backup.
        CProductTarn before;
        before.build(GatewayModel::Vela3hTcp);
        fill(before, 24);
        test::ScriptedPrompt prompt;
        auto link = test::coreLink(GatewayModel::Vela3hTcp, run);
        // A passing verify against the rebuilt receive-length-24 project shows the gateway holds
        // the backup again. Comparing with the window's project shows that Open as Project loaded
        // it.
        const VerifyOutcome verify = verifyGateway(before, *link, prompt);
        QVERIFY(verify.holds());
        QVERIFY(
            compareProducts(before, fixture.core().product, fileComparisonOptions(GatewayModel::Vela3hTcp))
                .empty());
    }
};

// Creates the application and runs each private slot, data rows included, as a test.
QTEST_MAIN(VerifyWindowsTest)
#include "verify_test.moc"
