/*
 * Tests the gateway dialogs: the Ethernet configuration dialog reading and writing the session's
 * AppState, and the search dialog querying a gateway simulator or a canned answerer on loopback.
 * Each test builds a SessionFixture or WindowFixture, sets gatewayIp and directAddress, then
 * drives the dialog with simulated mouse clicks and keys and checks the state, the result list and
 * the prompts shown. Simulator owns a VelaSimulator whose run loop lives on a second thread for
 * one test's lifetime, and searchSettings aims the dialog's query at its search port. Dialogs
 * opened modally by a window action or runGatewaySearch are driven inside ModalDriver callbacks.
 * Search tests wait on searchCompleted with a 3000 ms limit.
 */
#include "ModalDriver.h"
#include "SessionFixture.h"
#include "VelaSimulator.h"
#include "WindowFixture.h"
#include "network/CEthernetConfig.h"
#include "network/CSearch.h"
#include "support/SearchAnswerer.h"

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <thread>

using namespace korvan;

namespace {

// vela-sim on loopback for one test, on its own thread; it stops with the test or by itself.
class Simulator {
public:
    // start reports success through its result and a reason string; the run loop gets a thread
    // only when start succeeded, so a failed start leaves started() false and no thread to join.
    // Every test checks started() before using the simulator.
    explicit Simulator(GatewayModel model, int answers = 1) : simulator_(options(model, answers)) {
        std::string reason;
        started_ = simulator_.start(reason);
        if (started_)
            thread_ = std::thread([this] { simulator_.run(); });
    }
    // stop comes before join so that run can return and join does not block; the joinable check
    // covers a failed start, where no thread was made.
    ~Simulator() {
        simulator_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    // The thread's lambda captures this, so the object has to stay at one address while the thread
    // runs; copying is therefore refused.
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    // The search asks the simulator's port, from loopback only: never a broadcast.
    [[nodiscard]] SearchSettings searchSettings() const {
        SearchSettings settings;
        settings.port = simulator_.searchPort();
        settings.broadcastAddress = "127.0.0.1";
        settings.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        return settings;
    }
    [[nodiscard]] int searchesAnswered() const { return simulator_.searchesAnswered(); }

private:
    // lifetimeMs lets the simulator end on its own after 20000 ms; searchAnswers is the
    // constructor's answers, 1 unless a test passes more, as the refresh test passes 2.
    static sim::SimOptions options(GatewayModel model, int answers) {
        sim::SimOptions options;
        options.model = model;
        options.lifetimeMs = 20000;
        options.searchAnswers = answers;
        return options;
    }

    sim::VelaSimulator simulator_;
    std::thread thread_;
    // Set once in the constructor from start's result and only read afterwards.
    bool started_ = false;
};

// Display text of one cell; an index outside the model gives an invalid index, whose data reads as
// an empty string.
QString cell(const QTableView* list, int row, int column) {
    return list->model()->index(row, column).data().toString();
}

// Clicks the centre of the row's column 1 cell; visualRect is in viewport coordinates, so the
// click goes to the viewport and not to the table widget itself.
void clickRow(QTableView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 1)).center());
}

} // namespace

class GatewayDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row with the search box expected ticked (direct false) and one with a fixed address
    // (direct true).
    void ethernetConfigurationOpensFromTheState_data() {
        QTest::addColumn<bool>("direct");
        QTest::newRow("search") << false;
        QTest::newRow("fixed address") << true;
    }
    // On construction the dialog mirrors the state: the search box is ticked exactly when
    // directAddress is false, and the address parts are enabled only for a fixed address. With
    // KORVAN_SHOTS set, the shown dialog is also saved as an image for each row.
    void ethernetConfigurationOpensFromTheState() {
        QFETCH(bool, direct);
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        AppState& state = fixture.session.state;
        state.gatewayIp = "127.0.1.20";
        state.directAddress = direct;
        gui::CEthernetConfig dialog(state);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ethernet configuration"));
        QCOMPARE(dialog.searchBox()->text(), QStringLiteral("Use the search function"));
        QCOMPARE(dialog.searchBox()->isChecked(), !direct);
        QCOMPARE(dialog.addressPart(0)->isEnabled(), direct);
        QCOMPARE(dialog.addressText(), QStringLiteral("127.0.1.20"));
        QVERIFY(dialog.findChild<QLabel*>() != nullptr);
        if (qEnvironmentVariableIsSet("KORVAN_SHOTS")) {
            dialog.show();
            dialog.grab().save(QStringLiteral("/tmp/gwd-ethernet-%1.png").arg(direct));
        }
    }

    void ethernetConfigurationWritesTheState_data() {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QString>("gatewayIp");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("ethernet");
        QTest::newRow("fixed address")
            << QStringList{"127", "0", "1", "20"} << true << "127.0.1.20" << true << true;
        QTest::newRow("0.0.0.0 searches")
            << QStringList{"0", "0", "0", "0"} << true << "0.0.0.0" << false << true;
        QTest::newRow("empty parts read 0")
            << QStringList{"", "", "", ""} << true << "0.0.0.0" << false << true;
        QTest::newRow("ticked empties") << QStringList{"127", "0", "0", "1"} << false << "" << false << false;
    }
    void ethernetConfigurationWritesTheState() {
        QFETCH(QStringList, parts);
        QFETCH(bool, untick);
        QFETCH(QString, gatewayIp);
        QFETCH(bool, direct);
        QFETCH(bool, ethernet);
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        AppState& state = fixture.session.state;
        // A starting address unlike every expected value, so each compare shows that the dialog
        // overwrote it.
        state.gatewayIp = "127.1.1.1";
        gui::CEthernetConfig dialog(state);
        dialog.show();
        if (untick)
            QTest::mouseClick(dialog.searchBox(), Qt::LeftButton);
        QCOMPARE(state.directAddress, untick); // follows the box at once
        // Each part is cleared before typing because the dialog fills the parts from
        // state.gatewayIp.
        for (int i = 0; i < 4; ++i) {
            dialog.addressPart(i)->clear();
            QTest::keyClicks(dialog.addressPart(i), parts[i]);
        }
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(state.gatewayIp), gatewayIp);
        QCOMPARE(state.directAddress, direct);
        QCOMPARE(state.linkKind == LinkKind::Ethernet, ethernet);
    }

    // The parts refuse keystrokes that would leave 0 to 255: typing 256 stops at 25, since the 6
    // would make 256, and 1a9 drops the letter to give 19. directAddress is set first so the parts
    // are enabled.
    void ethernetConfigurationPartsTakeOnly0To255() {
        test::SessionFixture fixture(GatewayModel::Vela1hTcp);
        fixture.session.state.directAddress = true;
        gui::CEthernetConfig dialog(fixture.session.state);
        dialog.show();
        QLineEdit* part = dialog.addressPart(0);
        part->clear();
        QTest::keyClicks(part, QStringLiteral("256"));
        QCOMPARE(part->text(), QStringLiteral("25"));
        part->clear();
        QTest::keyClicks(part, QStringLiteral("1a9"));
        QCOMPARE(part->text(), QStringLiteral("19"));
    }

    // Unticking the box sets directAddress at once; Cancel puts it back to false, drops the 9
    // typed into the last part, and leaves gatewayIp and the Serial link as they were.
    void ethernetConfigurationCancelRestoresTheFlag() {
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        AppState& state = fixture.session.state;
        state.gatewayIp = "127.0.0.5";
        gui::CEthernetConfig dialog(state);
        dialog.show();
        QTest::mouseClick(dialog.searchBox(), Qt::LeftButton);
        QVERIFY(state.directAddress);
        QTest::keyClicks(dialog.addressPart(3), QStringLiteral("9"));
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!state.directAddress);
        QCOMPARE(state.gatewayIp, std::string("127.0.0.5"));
        QVERIFY(state.linkKind == LinkKind::Serial);
    }

    // The two TCP models offer the action and the RTU model does not.
    void mainWindowOffersEthernetConfigForTheTcpModels_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Vela-3H-TCP") << int(GatewayModel::Vela3hTcp) << true;
        QTest::newRow("Vela-1H-TCP") << int(GatewayModel::Vela1hTcp) << true;
        QTest::newRow("Vela-3H-RTU") << int(GatewayModel::Vela3hRtu) << false;
    }
    void mainWindowOffersEthernetConfigForTheTcpModels() {
        QFETCH(int, model);
        QFETCH(bool, enabled);
        test::WindowFixture fixture(static_cast<GatewayModel>(model));
        QAction* action = fixture.actions().ethernetConfig;
        QCOMPARE(action->isEnabled(), enabled);
        if (!enabled)
            return;
        fixture.window->show();
        bool opened = false;
        test::ModalDriver driver([&](QWidget* modal) {
            auto* dialog = qobject_cast<gui::CEthernetConfig*>(modal);
            QVERIFY(dialog != nullptr);
            opened = true;
            QTest::mouseClick(dialog->searchBox(), Qt::LeftButton);
            for (int i = 0; i < 4; ++i)
                QTest::keyClicks(dialog->addressPart(i), QStringList{"127", "0", "0", "1"}[i]);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        action->trigger();
        QVERIFY(opened);
        QCOMPARE(fixture.core().state.gatewayIp, std::string("127.0.0.1"));
        QVERIFY(fixture.core().state.directAddress);
    }

    // With a fixed address the search lists the one gateway answering there, with its number,
    // model name and a non-empty IP address.
    void fixedAddressListsTheSimulator() {
        Simulator simulator(GatewayModel::Vela1hTcp);
        QVERIFY(simulator.started());
        test::SessionFixture fixture(GatewayModel::Vela1hTcp);
        AppState& state = fixture.session.state;
        state.gatewayIp = "127.0.0.1";
        state.directAddress = true;
        gui::CSearch dialog(fixture.session, simulator.searchSettings());
        QSignalSpy completed(&dialog, &gui::CSearch::searchCompleted);
        dialog.show();
        // The query runs on a worker: the window is free meanwhile, and shows it searches.
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Searching"));
        QVERIFY(!dialog.signInButton()->isEnabled());
        // Waiting on the spy runs the event loop, so the worker's result can reach the dialog;
        // 3000 ms bounds the wait.
        QVERIFY(completed.wait(3000));
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Search completed"));
        QCOMPARE(dialog.progressBar()->value(), 100);
        QTableView* list = dialog.list();
        QCOMPARE(list->model()->rowCount(), 1);
        const QStringList headings{"No.", "Model", "IP Address", "MAC Address", "Firmware Version", "State"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), headings[c]);
        QCOMPARE(cell(list, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(list, 0, 1), QStringLiteral("Vela-1H-TCP"));
        QVERIFY(!cell(list, 0, 2).isEmpty());
        // The single answer is selected already: Sign In (and Enter) take it.
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY(dialog.signInButton()->isEnabled());
        QVERIFY(dialog.refreshButton()->isEnabled());
        QCOMPARE(simulator.searchesAnswered(), 1);

        // The address is set again so that the next compare shows the row click writing the row's
        // address into state.gatewayIp.
        state.gatewayIp = "127.0.0.1";
        clickRow(list, 0);
        QCOMPARE(QString::fromStdString(state.gatewayIp), cell(list, 0, 2));
        QVERIFY(dialog.signInButton()->isEnabled());
        if (qEnvironmentVariableIsSet("KORVAN_SHOTS"))
            dialog.grab().save(QStringLiteral("/tmp/gwd-search.png"));
        // The models match, so Sign In accepts without showing any prompt.
        QTest::mouseClick(dialog.signInButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(fixture.prompt.shown.empty());
    }

    // Refresh queries the same address again: the list empties and Refresh stays disabled until
    // the second search completes.
    void refreshAsksTheSameAddressByTimer() {
        Simulator simulator(GatewayModel::Vela3hTcp, 2);
        QVERIFY(simulator.started());
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        fixture.session.state.gatewayIp = "127.0.0.1";
        fixture.session.state.directAddress = true;
        gui::CSearch dialog(fixture.session, simulator.searchSettings());
        QSignalSpy completed(&dialog, &gui::CSearch::searchCompleted);
        dialog.show();
        QVERIFY(completed.wait(3000));
        QTest::mouseClick(dialog.refreshButton(), Qt::LeftButton);
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Searching"));
        QVERIFY(!dialog.refreshButton()->isEnabled());
        QCOMPARE(dialog.list()->model()->rowCount(), 0);
        QVERIFY(completed.wait(3000));
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Search completed"));
        QCOMPARE(dialog.progressBar()->value(), 100);
        // Two answers from one address show one row.
        QCOMPARE(dialog.list()->model()->rowCount(), 1);
        QCOMPARE(cell(dialog.list(), 0, 0), QStringLiteral(" 1"));
        QCOMPARE(cell(dialog.list(), 0, 1), QStringLiteral("Vela-3H-TCP"));
        QVERIFY(dialog.refreshButton()->isEnabled());
    }

    // The session is for Vela-3H-TCP but the gateway answers as Vela-1H-TCP, so Sign In shows the
    // refusal through the prompt and the dialog stays open.
    void signInRefusesAnotherModel() {
        Simulator simulator(GatewayModel::Vela1hTcp);
        QVERIFY(simulator.started());
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        fixture.session.state.gatewayIp = "127.0.0.1";
        fixture.session.state.directAddress = true;
        gui::CSearch dialog(fixture.session, simulator.searchSettings());
        QSignalSpy completed(&dialog, &gui::CSearch::searchCompleted);
        dialog.show();
        QVERIFY(completed.wait(3000));
        clickRow(dialog.list(), 0);
        QTest::mouseClick(dialog.signInButton(), Qt::LeftButton);
        QCOMPARE(fixture.prompt.shown,
                 std::vector<std::string>{
                     "The selected device is inconsistent with the software protocol, please re select!"});
        QVERIFY(dialog.isVisible());
    }

    // The search port is moved by one so that nothing answers there: 50000 becomes 50001, and
    // 65535 becomes 65534 to stay in the uint16_t range.
    void silentAddressCompletesEmpty() {
        // Nobody listens on this port: the query times out and the list stays empty.
        Simulator simulator(GatewayModel::Vela3hTcp);
        QVERIFY(simulator.started());
        SearchSettings settings = simulator.searchSettings();
        settings.port = static_cast<std::uint16_t>(settings.port == 65535 ? 65534 : settings.port + 1);
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        fixture.session.state.gatewayIp = "127.0.0.1";
        fixture.session.state.directAddress = true;
        gui::CSearch dialog(fixture.session, settings);
        QSignalSpy completed(&dialog, &gui::CSearch::searchCompleted);
        dialog.show();
        // The query has already started by the time show returns.
        QVERIFY(dialog.querying());
        QVERIFY(completed.wait(3000));
        QCOMPARE(dialog.list()->model()->rowCount(), 0);
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Search completed"));
    }

    // The dialog is held in a unique_ptr so that it can be destroyed in the middle of the test,
    // right after Cancel ends the query.
    void closingDuringTheQueryWaitsForIt() {
        Simulator simulator(GatewayModel::Vela3hTcp);
        QVERIFY(simulator.started());
        SearchSettings settings = simulator.searchSettings();
        settings.port = static_cast<std::uint16_t>(settings.port == 65535 ? 65534 : settings.port + 1);
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        fixture.session.state.gatewayIp = "127.0.0.1";
        fixture.session.state.directAddress = true;
        auto dialog = std::make_unique<gui::CSearch>(fixture.session, settings);
        dialog->show();
        QVERIFY(dialog->querying());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog->querying());
        dialog.reset();
        QCoreApplication::processEvents(); // a late "finished" finds nothing to do
    }

    // gatewayIp is cleared before the double-click, so the final compare shows that the
    // double-click wrote the row's address.
    void doubleClickOnAGatewaySignsIn() {
        Simulator simulator(GatewayModel::Vela3hTcp);
        QVERIFY(simulator.started());
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        fixture.session.state.gatewayIp = "127.0.0.1";
        fixture.session.state.directAddress = true;
        gui::CSearch dialog(fixture.session, simulator.searchSettings());
        QSignalSpy completed(&dialog, &gui::CSearch::searchCompleted);
        dialog.show();
        QVERIFY(completed.wait(3000));
        QTableView* list = dialog.list();
        QCOMPARE(list->model()->rowCount(), 1);
        fixture.session.state.gatewayIp.clear();
        const QPoint row = list->visualRect(list->model()->index(0, 1)).center();
        // A double-click is a press, a release and a double-click event: the first click selects.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(QString::fromStdString(fixture.session.state.gatewayIp), QStringLiteral("127.0.0.1"));
        QVERIFY(fixture.prompt.shown.empty());

        // Another model's gateway, double-clicked, gets Sign In's refusal and the dialog stays.
        Simulator other(GatewayModel::Vela1hTcp);
        QVERIFY(other.started());
        gui::CSearch refusing(fixture.session, other.searchSettings());
        QSignalSpy done(&refusing, &gui::CSearch::searchCompleted);
        refusing.show();
        QVERIFY(done.wait(3000));
        const QPoint otherRow = refusing.list()->visualRect(refusing.list()->model()->index(0, 1)).center();
        QTest::mouseClick(refusing.list()->viewport(), Qt::LeftButton, {}, otherRow);
        QTest::mouseDClick(refusing.list()->viewport(), Qt::LeftButton, {}, otherRow);
        QCOMPARE(fixture.prompt.shown,
                 std::vector<std::string>{
                     "The selected device is inconsistent with the software protocol, please re select!"});
        QVERIFY(refusing.isVisible());
    }

    // A device whose answer names another address than the one it came from is marked: a
    // warning sign on the address, both addresses in the row's tooltip.
    void anAnswerNamingAnotherAddressIsMarked() {
        test::SearchAnswerer answerer(test::searchAnswerNaming({127, 0, 0, 2}));
        QVERIFY(answerer.started());
        test::SessionFixture fixture(GatewayModel::Vela3hTcp);
        fixture.session.state.gatewayIp = "127.0.0.1";
        fixture.session.state.directAddress = true;
        SearchSettings settings;
        settings.port = answerer.port();
        settings.broadcastAddress = "127.0.0.1";
        settings.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        gui::CSearch dialog(fixture.session, settings);
        QSignalSpy completed(&dialog, &gui::CSearch::searchCompleted);
        dialog.show();
        QVERIFY(completed.wait(3000));
        QTableView* list = dialog.list();
        QCOMPARE(list->model()->rowCount(), 1);
        const QModelIndex address = list->model()->index(0, 2);
        QCOMPARE(address.data().toString(), QStringLiteral("127.0.0.2"));
        QCOMPARE(address.data(gui::CSearch::AnsweredFromRole).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(!address.data(Qt::DecorationRole).value<QIcon>().isNull());
        for (int c = 0; c < list->model()->columnCount(); ++c)
            QCOMPARE(
                list->model()->index(0, c).data(Qt::ToolTipRole).toString(),
                QStringLiteral("This answer came from 127.0.0.1, not from 127.0.0.2, the address it names."));
        if (qEnvironmentVariableIsSet("KORVAN_SHOTS"))
            dialog.grab().save(QStringLiteral("/work/shots/search-answer-from-another-address.png"));

        // The simulator answers from the address it names: no mark.
        Simulator simulator(GatewayModel::Vela3hTcp);
        QVERIFY(simulator.started());
        gui::CSearch honest(fixture.session, simulator.searchSettings());
        QSignalSpy honestDone(&honest, &gui::CSearch::searchCompleted);
        honest.show();
        QVERIFY(honestDone.wait(3000));
        QVERIFY(honest.list()->model()->index(0, 2).data(Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(honest.list()->model()->index(0, 2).data(Qt::DecorationRole).isNull());
    }

    // runGatewaySearch opens the search dialog modally and returns the address signed in with,
    // which matches state.gatewayIp. The driver waits up to 3000 ms for the row before clicking
    // it.
    void runGatewaySearchAnswersTheChosenAddress() {
        Simulator simulator(GatewayModel::Vela1hTcp);
        QVERIFY(simulator.started());
        test::SessionFixture fixture(GatewayModel::Vela1hTcp);
        fixture.session.state.gatewayIp = "127.0.0.1";
        fixture.session.state.directAddress = true;
        test::ModalDriver driver([&](QWidget* modal) {
            auto* dialog = qobject_cast<gui::CSearch*>(modal);
            QVERIFY(dialog != nullptr);
            QTRY_COMPARE_WITH_TIMEOUT(dialog->list()->model()->rowCount(), 1, 3000);
            clickRow(dialog->list(), 0);
            QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);
        });
        const auto chosen = gui::runGatewaySearch(fixture.session, nullptr, simulator.searchSettings());
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, fixture.session.state.gatewayIp);

        // Rejecting the modal dialog makes runGatewaySearch return no value.
        test::ModalDriver cancel([&](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        QVERIFY(!gui::runGatewaySearch(fixture.session, nullptr, simulator.searchSettings()).has_value());
    }
};

// QTEST_MAIN supplies main, creates the application and runs every private slot; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(GatewayDialogsTest)
#include "gateway_dialogs_test.moc"
