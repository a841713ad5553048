/*
 * Checks that ActionController sets each action's enabled state from what the offered-actions
 * table allows for the state's mode and model, combined with the tree's six flags. Each test
 * builds bare QActions into a ControlledActions set and hands it, with an AppState and
 * TreeEnableFlags, to the controller. It then changes the state and calls refresh() so the
 * controller reads both again. The data-driven test replaces the offered function so that the
 * project and running flags can be forced. The second test keeps the default function and gives
 * only two actions.
 */
#include "app/AppState.h"
#include "app/TreeEnableFlags.h"
#include "session/ActionTable.h"
#include "shell/ActionController.h"

#include <QAction>
#include <QTest>
#include <array>
#include <memory>

using namespace korvan;
using namespace korvan::gui;

namespace {

// The first fifteen actions of ControlledActions, bare, in their order.
struct BareActions {
    // Each pointer in places lines up with the same index in owned, so character i of enabled()
    // belongs to the i-th action listed here.
    BareActions() {
        QAction** places[] = {&set.addNode,    &set.deleteNode,    &set.copyNode,      &set.pasteNode,
                              &set.addCommand, &set.deleteCommand, &set.serialSetting, &set.ethernetConfig,
                              &set.upload,     &set.download,      &set.selectMode,    &set.showMemory,
                              &set.diagnose,   &set.serialDebug,   &set.modbusView};
        // owned keeps the actions alive as long as the fixture; set only borrows raw pointers from
        // it. The loop count of 15 comes from owned.size() and matches the entries in places.
        for (std::size_t i = 0; i < owned.size(); ++i) {
            owned[i] = std::make_unique<QAction>();
            *places[i] = owned[i].get();
        }
    }
    // 1 for an enabled action, 0 for a disabled one, in the order of ControlledActions.
    [[nodiscard]] QString enabled() const {
        // For example, with only Serial setting (index 6) and Upload (index 8) enabled, the string
        // is 000000101000000.
        QString bits;
        for (const auto& action : owned)
            bits += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return bits;
    }
    std::array<std::unique_ptr<QAction>, 15> owned;
    ControlledActions set;
};

// Any character other than '1' counts as false.
bool bit(const QString& bits, int index) {
    return bits.at(index) == QLatin1Char('1');
}

} // namespace

class ActionControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The model column is an int that the test body casts to GatewayModel.
    void appliesTheTableAndTheTreeToEveryAction_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("projectOpen");
        QTest::addColumn<bool>("running");
        // the six tree commands: Add Node, Delete Node, Copy Node, Paste Node, Add Command, Delete Command
        QTest::addColumn<QString>("tree");
        // the tree commands, Serial setting, Ethernet Config, Upload, Download, Select Mode,
        // Show Memory Data, Diagnose, Serial Debugging Assistant, Modbus View
        QTest::addColumn<QString>("enabled");
        // enabled is the tree part, then two characters for Serial setting and Ethernet Config,
        // then seven for Upload through Modbus View, joined by adjacent string literals.
        QTest::newRow("RTU, before the first project") << 1 << false << false << false << "000000"
                                                       << "000000"
                                                          "10"
                                                          "0000000";
        // Config mode offers Upload, Download and Select Mode but none of the four tools after
        // them.
        QTest::newRow("RTU, Config") << 1 << false << true << false << "000000"
                                     << "000000"
                                        "10"
                                        "1110000";
        // Debug mode turns Upload and Download off and the four tools on, with Select Mode still
        // offered.
        QTest::newRow("RTU, Debug") << 1 << true << true << false << "000000"
                                    << "000000"
                                       "10"
                                       "0011111";
        // A TCP model swaps the pair to Ethernet Config, and Serial Debugging Assistant stays off
        // even though serialDebugAllowed is set.
        QTest::newRow("3H-TCP, Debug: no serial debugging") << 2 << true << true << false << "000000"
                                                            << "000000"
                                                               "01"
                                                               "0011101";
        // In every row the tree part of enabled equals the tree column: the controller passes the
        // six flags straight through.
        QTest::newRow("1H-TCP, a node selected") << 3 << false << true << false << "011110"
                                                 << "011110"
                                                    "01"
                                                    "1110000";
        QTest::newRow("a channel selected") << 3 << false << true << false << "100100"
                                            << "100100"
                                               "01"
                                               "1110000";
        QTest::newRow("a command selected") << 2 << false << true << false << "000001"
                                            << "000001"
                                               "01"
                                               "1110000";
        // A running operation disables everything, including Select Mode and the Serial/Ethernet
        // pair.
        QTest::newRow("an operation running") << 2 << false << true << true << "000000"
                                              << "000000"
                                                 "00"
                                                 "0000000";
    }
    void appliesTheTableAndTheTreeToEveryAction() {
        QFETCH(int, model);
        QFETCH(bool, debug);
        QFETCH(bool, projectOpen);
        QFETCH(bool, running);
        QFETCH(QString, tree);
        QFETCH(QString, enabled);
        BareActions actions;
        AppState state;
        TreeEnableFlags treeFlags;
        ActionController controller(actions.set, state, treeFlags);
        // The lambda captures state by reference, so situationOf reads the mode and model set
        // below each time the controller asks; only the two row flags are overridden.
        controller.setOffered([&] {
            ActionSituation situation = situationOf(state);
            situation.projectOpen = projectOpen;
            situation.operationRunning = running;
            return offeredActions(situation);
        });
        state.model = static_cast<GatewayModel>(model);
        state.mode = debug ? WorkMode::Debug : WorkMode::Config;
        // Set so that the Debug rows can enable Serial Debugging Assistant.
        state.serialDebugAllowed = true;
        // Aggregate order is Add Node, Delete Node, Copy Node, Paste Node, Add Command, Delete
        // Command, the order of the tree column.
        treeFlags = {bit(tree, 0), bit(tree, 1), bit(tree, 2), bit(tree, 3), bit(tree, 4), bit(tree, 5)};
        // The state and flags above take effect only through this call.
        controller.refresh();
        QCOMPARE(actions.enabled(), enabled);
    }

    // Until the session's table is given, the table is asked about the state's mode and model.
    void startsFromTheStatesModeAndSkipsActionsThatAreNotThere() {
        // Only upload and ethernetConfig are set; the other members keep their defaults, and the
        // controller must skip them.
        QAction upload;
        QAction ethernet;
        ControlledActions only;
        only.upload = &upload;
        only.ethernetConfig = &ethernet;
        AppState state;
        state.model = GatewayModel::Vela3hRtu;
        state.mode = WorkMode::Debug;
        TreeEnableFlags tree;
        ActionController controller(only, state, tree);
        // Debug on Vela3hRtu leaves Upload off, and Ethernet Config stays off for this serial
        // model in both modes.
        QVERIFY(!upload.isEnabled()); // applied at construction
        QVERIFY(!ethernet.isEnabled());
        // Changing the mode alone does nothing until refresh() runs.
        state.mode = WorkMode::Config;
        controller.refresh();
        QVERIFY(upload.isEnabled());
        QVERIFY(!ethernet.isEnabled());
    }
};

QTEST_MAIN(ActionControllerTest)
#include "action_controller_test.moc"
