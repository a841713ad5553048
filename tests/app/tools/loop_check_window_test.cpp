// The Loop Check window against vela-sim run in-process: a downloaded template whose gateway
// copies one float with its words swapped, shown grouped by channel and device with the
// result in words and colour; a device checked again; a double click naming the command.
#include "TransferFixture.h"
#include "app/StartSequence.h"
#include "gateway/CommissioningReportFile.h"
#include "link/ConfigurationDownload.h"
#include "model/CProductTarn.h"
#include "support/TempDir.h"
#include "tools/LoopCheckWindow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace korvan;
using gui::LoopCheckWindow;

namespace {

constexpr int waitMs = 15000;

sim::SimOptions miswiredGateway() {
    sim::SimOptions options = test::simulatorFor(GatewayModel::Vela3hTcp);
    sim::SimulatedDevice device;
    device.tag = "TT-101";
    device.pv = {23.5f, 32};
    device.sv = {1.25f, 7};
    device.current = 12;
    device.percent = 50;
    device.miswire = sim::SimulatedDevice::Miswire{3, 5, sim::SimulatedDevice::Miswire::Fault::SwapWords};
    options.devices = sim::DeviceSet{{{1, 0}, device}};
    options.timeScale = 1000;
    return options;
}

class CheckSession {
public:
    explicit CheckSession(test::SimulatorRun& run) : fixture_(GatewayModel::Vela3hTcp, run) {
        gui::Session& session = fixture_.session;
        QVERIFY(loadModelTemplate(session.product, session.state, fixture_.prompt,
                                  std::string(KORVAN_BIN_DIR) + "/Vela-3H-TCP.ini"));
        session.product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
        auto link = test::coreLink(GatewayModel::Vela3hTcp, run);
        QCOMPARE(link->open(), ResultCode::Success);
        fixture_.prompt.answerNext(Answer::No); // no remote reset
        ConfigurationDownload download(session.product, *link, fixture_.prompt);
        QCOMPARE(download.downloadAll().code, ResultCode::Success);
        link->close();
        fixture_.prompt.shown.clear();
        fixture_.prompt.asked.clear();
        session.state.mode = WorkMode::Debug;
        session.state.gatewayIp = "127.0.0.1";
        window = std::make_unique<LoopCheckWindow>(session);
    }
    [[nodiscard]] test::ScriptedPrompt& prompt() { return fixture_.prompt; }
    [[nodiscard]] gui::Session& session() { return fixture_.session; }
    std::unique_ptr<LoopCheckWindow> window;

private:
    test::TransferSession fixture_;
};

// Checks every device until the channel has polled the device (the simulator polls in its
// own time after the download), ten tries at most.
// A picture of the window, when KORVAN_SHOTS names a folder to keep it in.
void shoot(QWidget* widget, const char* name) {
    if (!qEnvironmentVariableIsSet("KORVAN_SHOTS"))
        return;
    widget->grab().save(QString::fromUtf8(qgetenv("KORVAN_SHOTS")) + QStringLiteral("/") + QString::fromUtf8(name));
}

bool checkUntilPolled(LoopCheckWindow& window) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        QSignalSpy checked(&window, &LoopCheckWindow::checked);
        QTest::mouseClick(window.checkAllButton(), Qt::LeftButton);
        if (!checked.wait(waitMs))
            return false;
        for (const LoopCheckRow& row : window.results())
            if (row.finding.cause.find("CDAB") != std::string::npos)
                return true;
    }
    return false;
}

} // namespace

class LoopCheckWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsEachValueGroupedWithItsResultAndCause();
    void checksTheSelectedDeviceAgainAndNamesACommandOnDoubleClick();
    void refusesATypedToleranceThatIsNotOne();
    void theReportCarriesTheWindowsResults();
    void signsInFirstAndHoldsTheSessionWhileItChecks();
    void theReportReadsTheGatewayOffTheUserInterfaceThread();
};

void LoopCheckWindowTest::showsEachValueGroupedWithItsResultAndCause() {
    test::SimulatorRun run(miswiredGateway());
    CheckSession check(run);
    LoopCheckWindow& window = *check.window;
    window.present();
    QCOMPARE(window.windowTitle(), QStringLiteral("Loop Check"));
    QVERIFY(checkUntilPolled(window));
    QStandardItemModel* model = window.model();
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex channel = model->index(0, 0);
    QCOMPARE(channel.data().toString(), QStringLiteral("Channel1"));
    QCOMPARE(model->rowCount(channel), 1);
    const QModelIndex device = model->index(0, 0, channel);
    QCOMPARE(device.data().toString(), QStringLiteral("Node(0)"));
    QCOMPARE(model->rowCount(device), 9);
    QCOMPARE(model->index(0, 4, channel).data().toString(), QStringLiteral("8 pass, 1 differs"));
    int differing = 0;
    for (int row = 0; row < model->rowCount(device); ++row) {
        const QString result = model->index(row, 4, device).data().toString();
        const QColor colour = model->index(row, 4, device).data(Qt::BackgroundRole).value<QBrush>().color();
        if (result == QStringLiteral("differs")) {
            ++differing;
            QVERIFY(
                model->index(row, 0, device).data().toString().contains(QStringLiteral("Primary Variable")));
            QCOMPARE(model->index(row, 2, device).data().toString(), QStringLiteral("23.5"));
            QVERIFY(
                model->index(row, 5, device).data().toString().contains(QStringLiteral("byte order CDAB")));
            QVERIFY(colour.red() > colour.green());
        } else {
            QCOMPARE(result, QStringLiteral("pass"));
            QVERIFY(colour.green() > colour.red());
        }
    }
    QCOMPARE(differing, 1);
    QVERIFY(window.statusLabel()->text().startsWith(QStringLiteral("9 values: 8 pass, 1 differs")));
}

void LoopCheckWindowTest::checksTheSelectedDeviceAgainAndNamesACommandOnDoubleClick() {
    test::SimulatorRun run(miswiredGateway());
    CheckSession check(run);
    LoopCheckWindow& window = *check.window;
    window.present();
    QVERIFY(checkUntilPolled(window));
    QVERIFY(!window.checkDeviceButton()->isEnabled());
    const QModelIndex device = window.model()->index(0, 0, window.model()->index(0, 0));
    window.view()->setCurrentIndex(device);
    QVERIFY(window.checkDeviceButton()->isEnabled());
    QSignalSpy checked(&window, &LoopCheckWindow::checked);
    QTest::mouseClick(window.checkDeviceButton(), Qt::LeftButton);
    QVERIFY(checked.wait(waitMs));
    QCOMPARE(window.results().size(), std::size_t{9});

    QSignalSpy chosen(&window, &LoopCheckWindow::commandChosen);
    const QModelIndex value =
        window.model()->index(2, 0, window.model()->index(0, 0, window.model()->index(0, 0)));
    window.view()->scrollTo(value);
    const QRect place = window.view()->visualRect(value);
    // A double click comes after the press and release of its first click.
    QTest::mouseClick(window.view()->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(window.view()->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 0);
    QCOMPARE(chosen.at(0).at(1).toUInt(), 0u);
    QCOMPARE(chosen.at(0).at(2).toInt(), 3);
}

void LoopCheckWindowTest::refusesATypedToleranceThatIsNotOne() {
    test::SimulatorRun run(miswiredGateway());
    CheckSession check(run);
    LoopCheckWindow& window = *check.window;
    window.present();
    for (const char* typed : {"abc", "-1", "0,5"}) {
        check.prompt().shown.clear();
        window.toleranceEdit()->setText(QString::fromUtf8(typed));
        QTest::mouseClick(window.checkAllButton(), Qt::LeftButton);
        QVERIFY(!window.busy());
        QCOMPARE(check.prompt().shown.size(), std::size_t{1});
        QVERIFY(check.prompt().shown.front().find("tolerance") != std::string::npos);
    }
}

// File / "Commissioning Report…" writes what the window found, as HTML and through Qt's PDF
// writer.
void LoopCheckWindowTest::theReportCarriesTheWindowsResults() {
    test::SimulatorRun run(miswiredGateway());
    CheckSession check(run);
    LoopCheckWindow& window = *check.window;
    window.present();
    QVERIFY(checkUntilPolled(window));
    test::TempDir dir;
    const QString html = QString::fromStdString(dir.file("report.html"));
    const QString pdf = QString::fromStdString(dir.file("report.pdf"));
    QCOMPARE(gui::writeCommissioningReportFile(check.session(), &window.results(), html), QString());
    QCOMPARE(gui::writeCommissioningReportFile(check.session(), &window.results(), pdf), QString());
    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    QCOMPARE(text.count(QStringLiteral("<td class=\"pass\">pass</td>")), 8);
    QCOMPARE(text.count(QStringLiteral("<td class=\"differs\">differs</td>")), 1);
    QVERIFY(text.contains(QStringLiteral("byte order CDAB")));
    QFile document(pdf);
    QVERIFY(document.open(QIODevice::ReadOnly));
    QVERIFY(document.read(5) == QByteArrayLiteral("%PDF-"));
    QVERIFY(document.size() > 1000);
}

// The check is the session's operation: the sign-in is asked before each check (it asks the
// engineer only while the session is not signed in), and while the check runs the session
// counts it as its running operation, so that nothing else reaches the gateway meanwhile.
void LoopCheckWindowTest::signsInFirstAndHoldsTheSessionWhileItChecks() {
    test::SimulatorRun run(miswiredGateway());
    CheckSession check(run);
    LoopCheckWindow& window = *check.window;
    int signIns = 0;
    bool agree = false;
    window.setSignIn([&](QWidget*) {
        ++signIns;
        return agree;
    });
    window.present();
    QTest::mouseClick(window.checkAllButton(), Qt::LeftButton);
    QCOMPARE(signIns, 1);
    QVERIFY(!window.busy()); // no gateway chosen: nothing starts
    QVERIFY(!check.session().activity.running());

    agree = true;
    QSignalSpy activity(&window, &LoopCheckWindow::activityChanged);
    QSignalSpy checked(&window, &LoopCheckWindow::checked);
    QTest::mouseClick(window.checkAllButton(), Qt::LeftButton);
    QCOMPARE(signIns, 2);
    QVERIFY(window.busy());
    QVERIFY(check.session().activity.operation() == GatewayOperation::LoopCheck);
    QCOMPARE(activity.count(), 1);
    QVERIFY(checked.wait(waitMs));
    QVERIFY(!check.session().activity.running());
    QCOMPARE(activity.count(), 2);
    QCOMPARE(window.results().size(), std::size_t{9});
    shoot(&window, "31-loop-check-session.png");

    // Another operation running: the window waits its turn.
    check.session().activity.operationStarted(GatewayOperation::Verify);
    QTest::mouseClick(window.checkAllButton(), Qt::LeftButton);
    QVERIFY(!window.busy());
    QVERIFY(window.statusLabel()->text().contains(QStringLiteral("Another gateway operation")));
    check.session().activity.operationEnded();
}

// File / "Commissioning Report…" reads the gateway as korvanctl's report does, on a worker:
// whether it holds the project, and each channel's Diagnose counters; with the Link Trace's
// summary when one was recorded.
void LoopCheckWindowTest::theReportReadsTheGatewayOffTheUserInterfaceThread() {
    test::SimulatorRun run(miswiredGateway());
    CheckSession check(run);
    LoopCheckWindow& window = *check.window;
    window.present();
    QVERIFY(checkUntilPolled(window));
    test::TempDir dir;
    const QString html = QString::fromStdString(dir.file("report.html"));
    gui::CommissioningReportRun report(check.session(), &window);
    QSignalSpy finished(&report, &gui::CommissioningReportRun::finished);
    QVERIFY(report.start(html, window.results(), TraceSummary{42, 3}));
    // The reads run on the worker behind a modal progress dialog, as the session's operation.
    QVERIFY(report.running());
    QVERIFY(check.session().activity.running());
    QVERIFY(report.progressDialog() != nullptr);
    QVERIFY(report.progressDialog()->isModal() || report.progressDialog()->windowModality() != Qt::NonModal);
    QVERIFY(finished.wait(waitMs));
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!check.session().activity.running(), waitMs);

    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    QVERIFY(text.contains(QStringLiteral("<tr><th>Holds the project</th><td>yes: its configuration equals the project</td></tr>")));
    // Each channel's counters: Channel1's device answered its polls, so its requests are
    // counted, and no channel says it was not read.
    QVERIFY(!text.contains(QStringLiteral("not read")));
    const qsizetype channel1 = text.indexOf(QStringLiteral("<td>Channel1</td>"), text.indexOf(QStringLiteral("Diagnosis")));
    QVERIFY(channel1 > 0);
    QVERIFY(text.contains(QStringLiteral("<tr><th>Exchanges</th><td>42</td></tr>")));
    QVERIFY(text.contains(QStringLiteral("<tr><th>Failed checks</th><td>3</td></tr>")));
    QCOMPARE(text.count(QStringLiteral("<td class=\"differs\">differs</td>")), 1);
}

QTEST_MAIN(LoopCheckWindowTest)
#include "loop_check_window_test.moc"
