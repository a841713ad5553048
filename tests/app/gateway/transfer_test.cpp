// The download and upload dialog against vela-sim: over loopback TCP for the TCP models and
// over a pseudo-terminal for Vela-3H-RTU, each compared with the core's own transfer of the
// same project to a second simulator in the same test.
#include "TransferFixture.h"
#include "app/TransferRun.h"
#include "gateway/CDlgSetSrialPort.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/ProductDescription.h"
#include "support/SampleProjects.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace korvan;
using korvan::gui::CDlgupdown;
using korvan::gui::TransferDirection;
using Strings = std::vector<std::string>;

// Registering both enums as Qt metatypes lets them be held in QVariant, which
// QTest::addColumn<GatewayModel> and QFETCH need for the data tables below.
Q_DECLARE_METATYPE(korvan::GatewayModel)
Q_DECLARE_METATYPE(korvan::Answer)

namespace {

// One bound, in milliseconds, for every wait on transferEnded. It is far longer than the 3500 ms
// late answer and the 800 ms delay that the fault tests inject.
constexpr int transferLimitMs = 45000;

// Every frame the simulator received, with where it came from, one line each.
Strings framesOf(test::SimulatorRun& run) {
    // One string per logged frame, in log order, so two runs compare with a single QCOMPARE. For
    // example, port "p", transaction 7, frame type 2 and bytes {1, 16} give "p 7 2: 1 16".
    Strings lines;
    for (const sim::LoggedFrame& frame : run.simulator().frames()) {
        std::string line = frame.port + " " + std::to_string(frame.transaction) + " " +
                           std::to_string(frame.frameType) + ":";
        for (const std::uint8_t byte : frame.bytes)
            line += " " + std::to_string(byte);
        lines.push_back(line);
    }
    return lines;
}

// withEngine hands the lambda a const engine and passes back what it returns, so the count is read
// without changing the simulator.
int resetsOf(test::SimulatorRun& run) {
    return run.simulator().withEngine([](const sim::GatewayEngine& engine) { return engine.resetCount(); });
}

// The dialog opened as the main window opens it, with the simulator as its link.
std::unique_ptr<CDlgupdown> openDialog(test::TransferSession& fixture, const test::SimulatorRun& run,
                                       TransferDirection direction) {
    // The dialog works on the fixture's session, so the product filled and the answers queued on
    // fixture.prompt before this call are the ones the transfer uses.
    auto dialog = std::make_unique<CDlgupdown>(fixture.session, direction);
    // prepare returns false when no link could be chosen. Callers then see nullptr and fail at
    // QVERIFY(dialog).
    if (!dialog->prepare(test::choosersFor(run)))
        return nullptr;
    // With both boxes off the download sends what it sent before they came: the frames these
    // tests compare with the core's download.
    for (QCheckBox* box : {dialog->backUpBox(), dialog->verifyBox()})
        if (box != nullptr)
            box->setChecked(false);
    // Shown so that the later isVisible checks tell whether the dialog hid itself after the
    // transfer.
    dialog->show();
    return dialog;
}

// Presses OK and waits for the transfer's end; false when it did not end in time.
bool pressOkAndWait(CDlgupdown& dialog) {
    // The spy exists before the click, so a transferEnded emitted while the click is processed is
    // still counted.
    QSignalSpy ended(&dialog, &CDlgupdown::transferEnded);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // wait spins the event loop until the signal arrives and returns false once transferLimitMs
    // has passed.
    return ended.wait(transferLimitMs);
}

// What korvanctl does for the same project: the core's download to a second simulator.
struct CoreDownload {
    // The frames the second simulator logged, formatted by framesOf.
    Strings frames;
    // The messages the scripted prompt displayed, in order.
    Strings shown;
    // Stays Failed unless runDownload's result replaces it.
    TransferEnd end = TransferEnd::Failed;
};

// Runs on its own simulator, built with the same fault plan, so the reference frames never mix
// with the dialog's frames. The fill callback decides the project's contents after build(model)
// has given it the model's layout.
CoreDownload coreDownload(GatewayModel model, const std::function<void(CProductTarn&)>& fill,
                          std::vector<Answer> answers, sim::FaultPlan faults = {}) {
    test::SimulatorRun run(test::simulatorFor(model, faults));
    CProductTarn product;
    product.build(model);
    fill(product);
    test::ScriptedPrompt prompt;
    // Queued before the download starts, in the order given, so the first answer meets the first
    // question asked.
    for (const Answer answer : answers)
        prompt.answerNext(answer);
    auto link = test::coreLink(model, run);
    CoreDownload result;
    // runDownload returns here only when the transfer is over; only its end is kept from the
    // result.
    result.end = runDownload(product, *link, prompt).end;
    (void)run.waitForFrames(run.simulator().frames().size());
    // The frames are read after the wait on the count already logged.
    result.frames = framesOf(run);
    result.shown = prompt.shown;
    return result;
}

// The sample project's gateway takes its address from DHCP: the TCP models ask first.
std::vector<Answer> dhcpYes(GatewayModel model) {
    // Vela1hTcp or Vela3hTcp gives {Yes}, which answers the DHCP question. Vela3hRtu gives an
    // empty list, so nothing is queued.
    return isTcpModel(model) ? std::vector<Answer>{Answer::Yes} : std::vector<Answer>{};
}

// Queues the answers in order on a prompt the caller owns, for example the fixture's prompt.
void answer(test::ScriptedPrompt& prompt, const std::vector<Answer>& answers) {
    for (const Answer a : answers)
        prompt.answerNext(a);
}

// Three rows, one per gateway model, shared by the download and upload tests through their _data
// slots.
void addModels() {
    QTest::addColumn<GatewayModel>("model");
    QTest::newRow("Vela-1H-TCP over TCP") << GatewayModel::Vela1hTcp;
    QTest::newRow("Vela-3H-TCP over TCP") << GatewayModel::Vela3hTcp;
    QTest::newRow("Vela-3H-RTU over a pseudo-terminal") << GatewayModel::Vela3hRtu;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // The counter installs itself as the widget's event filter. In the fault test it is declared
    // after the dialog, so it is destroyed first and QObject's destructor removes the filter.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Counts and then defers to the base class, which returns false, so the paint still reaches
    // the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Each slot ending in _data fills the table that the test slot of the same name reads with QFETCH,
// and the test runs once per row.
class TransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadSendsWhatTheCoreSends_data() { addModels(); }
    void downloadSendsWhatTheCoreSends();
    void uploadRebuildsWhatTheCoreRebuilds_data() { addModels(); }
    void uploadRebuildsWhatTheCoreRebuilds();
    void questionsAnsweredBothWays_data();
    void questionsAnsweredBothWays();
    void conflictKeepsTheDialogOpen();
    void faultsShowTheCoresMessagesWhileTheWindowLives_data();
    void faultsShowTheCoresMessagesWhileTheWindowLives();
    void closingMidTransferStopsBetweenExchanges();
    void destroyingMidTransferLeavesNothingBehind();
    void destroyedWhileItsQuestionWaits();
    void serialPortChosenInItsDialog();
    void cancelledChoiceDoesNotOpen();
};

void TransferTest::downloadSendsWhatTheCoreSends() {
    QFETCH(GatewayModel, model);
    // The reference run comes first and must succeed, or comparing frames would mean nothing.
    const CoreDownload core = coreDownload(model, test::fillSampleProject, dhcpYes(model));
    QCOMPARE(core.end, TransferEnd::Done);

    // A fresh simulator for the dialog, so its frame log holds only the dialog's transfer.
    test::SimulatorRun run(test::simulatorFor(model));
    test::TransferSession fixture(model, run);
    test::fillSampleProject(fixture.session.product);
    // The question depends on the session's model, which the fixture set from model.
    answer(fixture.prompt, dhcpYes(fixture.session.state.model));
    auto dialog = openDialog(fixture, run, TransferDirection::Download);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Download"));
    // For the RTU model the link list shows the simulator's pseudo-terminal path; for the TCP
    // models it shows "TCP/IP".
    QCOMPARE(dialog->linkList()->currentText(), model == GatewayModel::Vela3hRtu
                                                    ? QString::fromStdString(run.ptyPath())
                                                    : QStringLiteral("TCP/IP"));
    // Taken before the click, so the check at the end covers the whole transfer. A gap of 500 ms
    // or more fails the test and prints the gap.
    const test::TickWatch ticks;
    QSignalSpy ended(dialog.get(), &CDlgupdown::transferEnded);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Right after the click both buttons are disabled while the transfer runs.
    QVERIFY(!dialog->okButton()->isEnabled());
    QVERIFY(!dialog->cancelButton()->isEnabled());
    QVERIFY(ended.wait(transferLimitMs));
    QCOMPARE(dialog->outcome()->end, TransferEnd::Done);
    // A maximum above 1 shows that progress moved in several steps; at the end the value must
    // equal the maximum.
    QVERIFY(dialog->progressBar()->maximum() > 1);
    QCOMPARE(dialog->progressBar()->value(), dialog->progressBar()->maximum());
    QVERIFY(!dialog->isVisible());
    // Waits until the log holds at least as many frames as the reference before comparing, since
    // logging can trail transferEnded.
    QVERIFY(run.waitForFrames(core.frames.size()));
    QCOMPARE(framesOf(run), core.frames);
    QCOMPARE(fixture.prompt.shown, core.shown);
    QVERIFY2(ticks.longestGapMs() < 500, qPrintable(QString::number(ticks.longestGapMs())));
    // The hint text is checked only for the TCP models.
    if (model != GatewayModel::Vela3hRtu)
        QCOMPARE(dialog->hint()->text(), QStringLiteral("Configuration information downloading ..."));
}

void TransferTest::uploadRebuildsWhatTheCoreRebuilds() {
    QFETCH(GatewayModel, model);
    // One simulator serves all three transfers below, so the core's upload and the dialog's upload
    // read the same gateway contents.
    test::SimulatorRun run(test::simulatorFor(model));
    {
        // The gateway holds the sample project.
        CProductTarn product;
        product.build(model);
        test::fillSampleProject(product);
        test::ScriptedPrompt prompt;
        answer(prompt, dhcpYes(model));
        auto link = test::coreLink(model, run);
        QCOMPARE(runDownload(product, *link, prompt).end, TransferEnd::Done);
    }
    // The reference for the upload: an empty product of the model, rebuilt by the core from the
    // gateway.
    CProductTarn core;
    core.build(model);
    {
        AppState state;
        test::ScriptedPrompt prompt;
        auto link = test::coreLink(model, run);
        QCOMPARE(runUpload(core, state, *link, prompt).end, TransferEnd::Done);
    }

    test::TransferSession fixture(model, run);
    auto dialog = openDialog(fixture, run, TransferDirection::Upload);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Upload"));
    QVERIFY(pressOkAndWait(*dialog));
    QCOMPARE(dialog->outcome()->end, TransferEnd::Done);
    QCOMPARE(dialog->progressBar()->value(), dialog->progressBar()->maximum());
    // A successful upload shows exactly one message and asks no question.
    QCOMPARE(fixture.prompt.shown, Strings{"Upload successfully"});
    // Replacing the session's product through an upload marks the project as changed.
    QVERIFY(fixture.session.state.projectDirty);
    // The products are compared through their text descriptions.
    QCOMPARE(test::describeProduct(fixture.session.product), test::describeProduct(core));
}

// Each row gives the model, whether the project uses DHCP, whether it moves the gateway, the
// answers in order, and the expected end and reset count. The answers are stored as ints in a
// QList; the test casts them back. "reset cancel over serial" still ends Done with no reset, so
// cancelling the reset question does not refuse the download.
void TransferTest::questionsAnsweredBothWays_data() {
    QTest::addColumn<GatewayModel>("model");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<bool>("moved"); // the project gives the gateway 127.0.0.2
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("resets");
    const auto yes = static_cast<int>(Answer::Yes);
    const auto no = static_cast<int>(Answer::No);
    const auto cancel = static_cast<int>(Answer::Cancel);
    QTest::newRow("DHCP yes, reset no") << GatewayModel::Vela3hTcp << true << false << QList<int>{yes, no}
                                        << static_cast<int>(TransferEnd::Done) << 0;
    QTest::newRow("DHCP no") << GatewayModel::Vela3hTcp << true << false << QList<int>{no}
                             << static_cast<int>(TransferEnd::Refused) << 0;
    QTest::newRow("DHCP cancel") << GatewayModel::Vela1hTcp << true << false << QList<int>{cancel}
                                 << static_cast<int>(TransferEnd::Refused) << 0;
    QTest::newRow("reset yes over TCP") << GatewayModel::Vela1hTcp << false << false << QList<int>{yes}
                                        << static_cast<int>(TransferEnd::Done) << 1;
    QTest::newRow("reset no over TCP") << GatewayModel::Vela3hTcp << false << false << QList<int>{no}
                                       << static_cast<int>(TransferEnd::Done) << 0;
    QTest::newRow("reset yes over serial") << GatewayModel::Vela3hRtu << false << false << QList<int>{yes}
                                           << static_cast<int>(TransferEnd::Done) << 1;
    QTest::newRow("reset cancel over serial")
        << GatewayModel::Vela3hRtu << false << false << QList<int>{cancel}
        << static_cast<int>(TransferEnd::Done) << 0;
    QTest::newRow("other address no") << GatewayModel::Vela3hTcp << false << true << QList<int>{no}
                                      << static_cast<int>(TransferEnd::Refused) << 0;
    QTest::newRow("other address yes, reset no")
        << GatewayModel::Vela1hTcp << false << true << QList<int>{yes, no}
        << static_cast<int>(TransferEnd::Done) << 0;
    // DHCP asks its own question only.
    QTest::newRow("DHCP and another address")
        << GatewayModel::Vela3hTcp << true << true << QList<int>{yes, no}
        << static_cast<int>(TransferEnd::Done) << 0;
}

void TransferTest::questionsAnsweredBothWays() {
    QFETCH(GatewayModel, model);
    QFETCH(bool, dhcp);
    QFETCH(bool, moved);
    QFETCH(QList<int>, answers);
    QFETCH(int, end);
    QFETCH(int, resets);
    test::SimulatorRun run(test::simulatorFor(model));
    test::TransferSession fixture(model, run);
    // Item 0 of the Ethernet items is the one set to "DHCP" here.
    if (dhcp)
        fixture.session.product.networkBus().ethernetItems().at(0)->setValue("DHCP");
    // The project keeps the gateway where it is reached, or moves it to 127.0.0.2.
    test::keepGatewayAddress(fixture.session.product, run);
    if (moved)
        fixture.session.product.networkBus()
            .ethernetItems()
            .at(ethernet_item::IpAddress)
            ->setValue("127.0.0.2");
    for (const int answer : answers)
        fixture.prompt.answerNext(static_cast<Answer>(answer));
    auto dialog = openDialog(fixture, run, TransferDirection::Download);
    QVERIFY(dialog);
    QVERIFY(pressOkAndWait(*dialog));
    QCOMPARE(static_cast<int>(dialog->outcome()->end), end);
    // The expected questions, in order: DHCP when it is set; the address change only when the
    // gateway moves without DHCP; then the reset question only for a transfer that ends Done. For
    // "other address no" this gives {ContinueWithAddressChange} and no reset question, because
    // that row ends Refused.
    std::vector<QuestionId> expected;
    if (dhcp)
        expected.push_back(QuestionId::ContinueWithDhcp);
    if (moved && !dhcp) {
        expected.push_back(QuestionId::ContinueWithAddressChange);
        // The address-change message names the project's address first and the address the gateway
        // was reached at second.
        QCOMPARE(fixture.prompt.shown.front(),
                 "After the download the gateway will use the IP address 127.0.0.2 of the project; it was "
                 "reached at 127.0.0.1.\nDo you want to continue downloading?");
    }
    if (end == static_cast<int>(TransferEnd::Done))
        expected.push_back(QuestionId::RemoteReset);
    QCOMPARE(fixture.prompt.asked, expected);
    if (end == static_cast<int>(TransferEnd::Refused)) {
        // Nothing went out and the dialog stays for another try.
        QVERIFY(run.simulator().frames().empty());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->okButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
    }
    // When a reset is expected, the count is polled for up to 2000 ms instead of read once. When
    // none is expected, it must already be zero.
    if (resets > 0)
        QTRY_COMPARE_WITH_TIMEOUT(resetsOf(run), resets, 2000);
    else
        QCOMPARE(resetsOf(run), 0);
}

void TransferTest::conflictKeepsTheDialogOpen() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hRtu));
    test::TransferSession fixture(GatewayModel::Vela3hRtu, run);
    test::fillSampleProject(fixture.session.product);
    // A second channel's command sends the same four bytes from 3000 as another.
    for (std::size_t i = 1; i < 3; ++i)
        fixture.session.product.channel(i)
            ->addNode()
            ->addHartCommand(fixture.session.product.registries(), 35)
            ->setItemInt(command_item::SendLengthBytes, 4);
    auto dialog = openDialog(fixture, run, TransferDirection::Download);
    QVERIFY(dialog);
    QVERIFY(pressOkAndWait(*dialog));
    // The conflict is found before anything is sent. The single message is shown, and the dialog
    // stays open with OK enabled.
    QCOMPARE(dialog->outcome()->end, TransferEnd::Refused);
    QCOMPARE(fixture.prompt.shown, Strings{"Memory mapping has conflicts!"});
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->okButton()->isEnabled());
}

// Each row sets exactly one fault: one nonzero column, or refused true with every column zero.
void TransferTest::faultsShowTheCoresMessagesWhileTheWindowLives_data() {
    QTest::addColumn<GatewayModel>("model");
    QTest::addColumn<int>("silentFrom");
    QTest::addColumn<int>("lateAt");
    QTest::addColumn<int>("badChecksumAt");
    QTest::addColumn<int>("garbageAt");
    QTest::addColumn<bool>("refused");
    QTest::newRow("silent over TCP") << GatewayModel::Vela3hTcp << 2 << 0 << 0 << 0 << false;
    QTest::newRow("late over TCP") << GatewayModel::Vela1hTcp << 0 << 3 << 0 << 0 << false;
    QTest::newRow("corrupted over TCP") << GatewayModel::Vela3hTcp << 0 << 0 << 2 << 0 << false;
    QTest::newRow("rubbish over TCP") << GatewayModel::Vela1hTcp << 0 << 0 << 0 << 3 << false;
    QTest::newRow("refused over TCP") << GatewayModel::Vela3hTcp << 0 << 0 << 0 << 0 << true;
    QTest::newRow("silent over serial") << GatewayModel::Vela3hRtu << 3 << 0 << 0 << 0 << false;
    QTest::newRow("corrupted over serial") << GatewayModel::Vela3hRtu << 0 << 0 << 4 << 0 << false;
}

void TransferTest::faultsShowTheCoresMessagesWhileTheWindowLives() {
    QFETCH(GatewayModel, model);
    QFETCH(int, silentFrom);
    QFETCH(int, lateAt);
    QFETCH(int, badChecksumAt);
    QFETCH(int, garbageAt);
    QFETCH(bool, refused);
    sim::FaultPlan faults;
    faults.silentFrom = silentFrom;
    faults.lateAt = lateAt;
    // The same 3500 ms delay is set for every row.
    faults.lateMs = 3500;
    faults.badChecksumAt = badChecksumAt;
    faults.garbageAt = garbageAt;
    faults.refuseConnections = refused;
    // The reference must fail and show at least one message; the dialog must then end the same way
    // with the same messages.
    const CoreDownload core = coreDownload(model, test::fillSampleProject, dhcpYes(model), faults);
    QVERIFY(core.end != TransferEnd::Done);
    QVERIFY(!core.shown.empty());

    test::SimulatorRun run(test::simulatorFor(model, faults));
    test::TransferSession fixture(model, run);
    test::fillSampleProject(fixture.session.product);
    answer(fixture.prompt, dhcpYes(fixture.session.state.model));
    auto dialog = openDialog(fixture, run, TransferDirection::Download);
    QVERIFY(dialog);
    // The counter watches the progress bar, which the test then asks to repaint while the transfer
    // is under way.
    const PaintCounter painted(dialog->progressBar());
    const test::TickWatch ticks;
    QSignalSpy ended(dialog.get(), &CDlgupdown::transferEnded);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // While the worker waits for the gateway, the window still paints.
    if (!refused) {
        // Processes the events already posted after the click before the paint count is taken.
        QTest::qWait(0);
        const int before = painted.paints;
        dialog->progressBar()->update();
        // Passes on a new paint event or on the transfer's end, whichever comes first within 2000
        // ms.
        QTRY_VERIFY_WITH_TIMEOUT(painted.paints > before || ended.count() > 0, 2000);
    }
    // The end may already have arrived during the paint check, and a second wait would miss it.
    QVERIFY(ended.count() > 0 || ended.wait(transferLimitMs));
    QCOMPARE(dialog->outcome()->end, core.end);
    QCOMPARE(fixture.prompt.shown, core.shown);
    QVERIFY(!dialog->isVisible());
    QVERIFY2(ticks.longestGapMs() < 500, qPrintable(QString::number(ticks.longestGapMs())));
    // After a failed transfer the simulator must see its connection closed.
    QVERIFY(run.waitForNoConnection());
}

void TransferTest::closingMidTransferStopsBetweenExchanges() {
    sim::FaultPlan faults;
    faults.lateAt = 3; // the first command frame, answered within its 3000 ms
    faults.lateMs = 800;
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp, faults));
    test::TransferSession fixture(GatewayModel::Vela3hTcp, run);
    test::fillSampleProject(fixture.session.product);
    answer(fixture.prompt, dhcpYes(fixture.session.state.model));
    auto dialog = openDialog(fixture, run, TransferDirection::Download);
    QVERIFY(dialog);
    QSignalSpy ended(dialog.get(), &CDlgupdown::transferEnded);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Three logged frames mean the delayed frame is on the line when the window is closed.
    QTRY_VERIFY_WITH_TIMEOUT(run.simulator().frames().size() >= 3, 3000);
    dialog->close();
    // The window waits for the exchange on the line; it goes once the worker has stopped.
    QVERIFY(ended.count() > 0 || dialog->isVisible());
    QVERIFY(ended.count() > 0 || ended.wait(transferLimitMs));
    // The transfer ends Stopped rather than Failed or Done, and the last message says so.
    QCOMPARE(dialog->outcome()->end, TransferEnd::Stopped);
    QVERIFY(!fixture.prompt.shown.empty());
    QCOMPARE(fixture.prompt.shown.back(), std::string("The operation was stopped."));
    // The window hides itself after the end, which is polled for up to 1000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 1000);
    // Once the window has gone, running() reports false.
    QVERIFY(!dialog->running());
    QVERIFY(run.waitForNoConnection());
}

void TransferTest::destroyingMidTransferLeavesNothingBehind() {
    sim::FaultPlan faults;
    // From the third frame on the simulator never answers, so the worker is still waiting when the
    // dialog is destroyed.
    faults.silentFrom = 3;
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hRtu, faults));
    test::TransferSession fixture(GatewayModel::Vela3hRtu, run);
    test::fillSampleProject(fixture.session.product);
    answer(fixture.prompt, dhcpYes(fixture.session.state.model));
    auto dialog = openDialog(fixture, run, TransferDirection::Download);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(run.simulator().frames().size() >= 3, 5000);
    // Confirms that the destruction below happens during a running transfer.
    QVERIFY(dialog->running());
    dialog.reset();
    // The port is closed: another link opens it at once and the gateway answers.
    SerialGatewayLink again(run.ptyPath());
    // The port opens at once with Success; after opening it is closed again.
    QCOMPARE(again.open(), ResultCode::Success);
    again.close();
}

void TransferTest::destroyedWhileItsQuestionWaits() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
    test::TransferSession fixture(GatewayModel::Vela3hTcp, run);
    fixture.session.product.networkBus().ethernetItems().at(0)->setValue("DHCP");
    // Only the DHCP answer is queued; the test expects no question to be asked at all.
    fixture.prompt.answerNext(Answer::Yes);
    auto dialog = openDialog(fixture, run, TransferDirection::Download);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // No event is processed: the question is still on its way when the dialog goes.
    dialog.reset();
    // The prompt recorded no question and the simulator logged no frame, so the transfer never
    // reached the gateway.
    QVERIFY(fixture.prompt.asked.empty());
    QVERIFY(run.simulator().frames().empty());
}

void TransferTest::serialPortChosenInItsDialog() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hRtu));
    test::TransferSession fixture(GatewayModel::Vela3hRtu, run);
    test::fillSampleProject(fixture.session.product);
    // Built directly and prepared without choosers, so prepare opens the real serial port dialog
    // modally.
    CDlgupdown dialog(fixture.session, TransferDirection::Download);
    bool typed = false;
    // A zero-delay timer fires inside the modal loop that prepare runs. If the active modal widget
    // is the port dialog, it types the pseudo-terminal path and accepts; otherwise typed stays
    // false and the check below fails.
    QTimer::singleShot(0, &dialog, [&] {
        auto* ports = qobject_cast<gui::CDlgSetSrialPort*>(QApplication::activeModalWidget());
        if (ports == nullptr)
            return;
        ports->portList()->setEditText(QString::fromStdString(run.ptyPath()));
        typed = true;
        ports->accept();
    });
    // If any modal window is still open after 5000 ms, it is closed so that prepare returns
    // instead of hanging the test.
    QTimer::singleShot(5000, &dialog, [] {
        if (QWidget* stuck = QApplication::activeModalWidget())
            stuck->close();
    });
    QVERIFY(dialog.prepare());
    QVERIFY(typed);
    // The path typed in the port dialog is stored in the session state and shown as the current
    // link.
    QCOMPARE(fixture.session.state.serialPortName, run.ptyPath());
    QCOMPARE(dialog.linkList()->currentText(), QString::fromStdString(run.ptyPath()));
    // Both boxes are cleared here, as openDialog does for the other tests.
    dialog.backUpBox()->setChecked(false);
    dialog.verifyBox()->setChecked(false);
    dialog.show();
    QVERIFY(pressOkAndWait(dialog));
    QCOMPARE(dialog.outcome()->end, TransferEnd::Done);
}

void TransferTest::cancelledChoiceDoesNotOpen() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela1hTcp));
    test::TransferSession fixture(GatewayModel::Vela1hTcp, run);
    // Set beforehand so the test can show that a cancelled choice leaves it set.
    fixture.session.state.canDiagnose = true;
    CDlgupdown dialog(fixture.session, TransferDirection::Upload);
    CDlgupdown::Choosers choosers = test::choosersFor(run);
    // The gateway chooser declines, so prepare returns false and the dialog never opens.
    choosers.gateway = [](gui::Session&, QWidget*) { return false; };
    QVERIFY(!dialog.prepare(choosers));
    // The link became Ethernet before the search, as it opens; the debug tools' flags are the
    // action table's, which a transfer dialog no longer clears.
    QCOMPARE(fixture.session.state.linkKind, LinkKind::Ethernet);
    QVERIFY(fixture.session.state.canDiagnose);
    QCOMPARE(dialog.hint()->text(), QStringLiteral("Click \"Upload\" to upload the configuration."));
}

// QTEST_MAIN creates the QApplication and runs every private slot of TransferTest. Including the
// moc output is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TransferTest)
#include "transfer_test.moc"
