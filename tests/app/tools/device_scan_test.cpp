// Find Devices against vela-sim run in-process: the scan over the pass-through and through a
// scan configuration, Create Nodes as one step, Check Devices and the export.
#include "MemoryToolsFixture.h"
#include "app/GatewayVerify.h"
#include "app/StartSequence.h"
#include "model/CHartbus.h"
#include "model/COrlaNode.h"
#include "support/TempDir.h"
#include "tools/DeviceScanWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <fstream>
#include <sstream>

using namespace korvan;
using namespace korvan::gui;

namespace {

// Builds one simulated device; every device gets manufacturer 38, and the device type grows with
// the address, so TT-101 at address 0 has type 10 and shows as 26-0A-001001 in hex.
sim::SimulatedDevice device(int channel, int address, const char* tag, std::uint32_t id,
                            const char* longTag) {
    sim::SimulatedDevice made;
    made.channel = channel;
    made.address = address;
    made.tag = tag;
    made.longTag = longTag;
    made.manufacturer = 38;
    made.deviceType = static_cast<std::uint8_t>(10 + address);
    made.deviceId = id;
    return made;
}

// Five devices on three channels: one at address 0, one at 20, the third channel empty.
sim::SimOptions fiveDevices(GatewayModel model) {
    sim::SimOptions options = test::simulatorFor(model);
    sim::DeviceSet devices;
    // Devices are keyed by their (channel, address) pair; channel 2 gets four, including the one
    // at 20, and channel 3 none.
    for (const sim::SimulatedDevice& each :
         {device(1, 0, "TT-101", 0x001001, "Reactor inlet temperature"), device(2, 1, "PT-201", 0x002001, ""),
          device(2, 2, "FT-202", 0x002002, "Feed flow"), device(2, 9, "XT-209", 0x002009, "Spare analyser"),
          device(2, 20, "LT-203", 0x002020, "Tank level")})
        devices.emplace(std::pair{each.channel, each.address}, each);
    options.devices = std::move(devices);
    // Two minutes of simulator life leaves room for a full 0-63 scan of every channel.
    options.lifetimeMs = 120000;
    return options;
}

class ScanSession {
    // First made, last gone: the window holds the session.
    test::TransferSession fixture_;

public:
    // Members are built in declaration order, fixture_ then folder then window, so folder.path()
    // is ready when the window is set up, and the window goes before the session it refers to.
    ScanSession(GatewayModel model, test::SimulatorRun& run) : fixture_(model, run) {
        gui::Session& session = fixture_.session;
        // Points both links at the in-process simulator: the loopback address for the TCP model,
        // its pseudo-terminal for the serial one.
        session.state.gatewayIp = "127.0.0.1";
        session.state.serialPortName = run.ptyPath();
        session.state.linkKind = isTcpModel(model) ? LinkKind::Ethernet : LinkKind::Serial;
        window = std::make_unique<DeviceScanWindow>(session);
        // The window looks up its library files in the build directory.
        window->setLibraryFolder(KORVAN_BIN_DIR);
        window->setBackupFolder(folder.path());
        window->present();
    }

    void scan() {
        // The spy is made before the click, so a scan that finishes at once is still caught; the
        // wait allows up to 60 seconds.
        QSignalSpy finished(window.get(), &DeviceScanWindow::scanFinished);
        QTest::mouseClick(window->scanButton(), Qt::LeftButton);
        QVERIFY(finished.wait(60000));
    }
    // An empty QString for a cell that was never filled, so callers can compare against QString()
    // without a null check.
    [[nodiscard]] QString cell(int channel, int row, int column) const {
        const QTableWidgetItem* item = window->table(channel)->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // Rows are searched by the address text in column 0, because rows need not follow address
    // order; -1 means the address is not listed.
    [[nodiscard]] int rowOfAddress(int channel, int address) const {
        for (int row = 0; row < window->table(channel)->rowCount(); ++row)
            if (cell(channel, row, 0) == QString::number(address))
                return row;
        return -1;
    }
    // Saves what the window shows when a folder for pictures is given (KORVAN_SHOT_DIR).
    void picture(const char* name) const {
        const QByteArray shots = qgetenv("KORVAN_SHOT_DIR");
        if (!shots.isEmpty())
            window->grab().save(QString::fromUtf8(shots) + QLatin1Char('/') + QLatin1String(name));
    }
    gui::Session& session() { return fixture_.session; }
    test::ScriptedPrompt& prompt() { return fixture_.prompt; }

    test::TempDir folder;
    std::unique_ptr<DeviceScanWindow> window;
};

} // namespace

class DeviceScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWidgetHasAnAccessibleName();
    void theSerialScanFindsTheDevicesAndFlagsTheOneAt20();
    void createNodesIsOneStepAndCheckDevicesNamesTheDifferences();
    void theTcpScanAsksFirstAndLeavesTheGatewayAsItWas();
};

// Only buttons, check boxes, combo boxes, tables and plain text edits are checked; the failure
// message names the widget's class.
void DeviceScanTest::everyWidgetHasAnAccessibleName() {
    test::SessionFixture fixture(GatewayModel::Vela3hRtu);
    DeviceScanWindow window(fixture.session);
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QComboBox*>(widget) || qobject_cast<QTableWidget*>(widget) ||
            qobject_cast<QPlainTextEdit*>(widget))
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->metaObject()->className()));
}

void DeviceScanTest::theSerialScanFindsTheDevicesAndFlagsTheOneAt20() {
    test::SimulatorRun run(fiveDevices(GatewayModel::Vela3hRtu));
    ScanSession scan(GatewayModel::Vela3hRtu, run);
    // For the serial model the scan goes over the pass-through, not through a scan configuration.
    QVERIFY(!scan.window->configurationBox()->isChecked());
    scan.window->addressesCombo()->setCurrentIndex(1); // 0-63
    test::TickWatch watch;
    scan.scan();
    // A gap under one second between the watch's ticks shows the window's event loop kept running
    // during the scan.
    QVERIFY(watch.longestGapMs() < 1000); // the scan ran off the window's thread
    // With 0-63 chosen, each channel's table gets 64 rows, answered or not.
    QCOMPARE(scan.window->table(0)->rowCount(), 64);
    const int tt = scan.rowOfAddress(0, 0);
    QCOMPARE(scan.cell(0, tt, 1), QStringLiteral("TT-101"));
    QCOMPARE(scan.cell(0, tt, 2), QStringLiteral("Reactor inlet temperature"));
    QCOMPARE(scan.cell(0, tt, 6), QStringLiteral("26-0A-001001"));
    QCOMPARE(scan.cell(0, tt, 7), QStringLiteral("found"));
    QCOMPARE(scan.cell(0, scan.rowOfAddress(0, 1), 7), QStringLiteral("no answer"));
    // The scan still finds the device at 20 but marks it as out of reach for the gateway's 0-15
    // range.
    QCOMPARE(scan.cell(1, scan.rowOfAddress(1, 20), 7),
             QStringLiteral("beyond the gateway's addresses 0-15"));
    // Channel index 1 counts four devices, the one at 20 included, and the tab title carries the
    // same count.
    QCOMPARE(scan.window->result().channels.at(1).devices().size(), 4u);
    QVERIFY(scan.window->result().channels.at(2).devices().empty());
    QCOMPARE(scan.window->tabs()->tabText(1), QStringLiteral("Channel2 (4)"));
    QVERIFY(scan.window->createNodesButton()->isEnabled());
    // The channels were left to their polling.
    QVERIFY(test::received(run, Bytes{0x4A, 0x02, 0x00, 0x00, 0x4C}));
    QVERIFY(test::received(run, Bytes{0x4A, 0x02, 0x02, 0x00, 0x4E}));
    scan.window->tabs()->setCurrentIndex(1);
    scan.window->table(1)->scrollToItem(scan.window->table(1)->item(scan.rowOfAddress(1, 20), 0));
    scan.picture("30-found-devices.png");

    const std::string list = scan.folder.file("list.csv");
    QVERIFY(scan.window->exportTo(list));
    std::ifstream file(list);
    std::stringstream text;
    text << file.rdbuf();
    // The export uses CRLF line ends; the match is on a whole row from its line start, so a
    // shifted column fails it.
    QVERIFY(text.str().find("\r\n2,9,XT-209,3,Spare analyser,") != std::string::npos);
}

void DeviceScanTest::createNodesIsOneStepAndCheckDevicesNamesTheDifferences() {
    test::SimulatorRun run(fiveDevices(GatewayModel::Vela3hRtu));
    ScanSession scan(GatewayModel::Vela3hRtu, run);
    gui::Session& session = scan.session();
    // The template supplies the channels and the starting Node(0) that Create Nodes fills in.
    QVERIFY(loadModelTemplate(session.product, session.state, scan.prompt(),
                              std::string(KORVAN_BIN_DIR) + "/Vela-3H-RTU.ini"));
    // Clearing the history first makes Create Nodes the only step to undo.
    session.document.history().reset();
    scan.window->addressesCombo()->setCurrentIndex(1); // 0-63: the device at 20 too
    scan.scan();
    QSignalSpy changed(scan.window.get(), &DeviceScanWindow::projectChanged);
    QTest::mouseClick(scan.window->createNodesButton(), Qt::LeftButton);
    // Create Nodes reports one project change, however many nodes it adds.
    QCOMPARE(changed.size(), 1);
    // The template's Node(0) on Channel1 is kept and gets the tag; Channel2 is multi-drop.
    const CHartbus& first = *session.product.channel(0);
    QCOMPARE(first.currentNodes().at(0)->deviceTag(), std::string("TT-101"));
    const CHartbus& second = *session.product.channel(1);
    QVERIFY(!second.isPointToPoint());
    QCOMPARE(second.currentNodes().size(), std::size_t{3}); // not the one at 20
    QCOMPARE(session.document.history().undoText(), std::string("Undo Create Nodes"));
    // One undo removes every node the step created and clears the tag it set, and one redo puts
    // them back.
    QVERIFY(session.document.history().undo());
    QVERIFY(session.product.channel(1)->currentNodes().empty());
    QCOMPARE(session.product.channel(0)->currentNodes().at(0)->deviceTag(), std::string());
    QVERIFY(session.document.history().redo());

    // The drawings say otherwise: PT-201 and FT-202 the other way round, LT-207 at 7.
    CHartbus& channel = *session.product.channel(1);
    // Swaps the tags on the first two nodes of channel 2 and adds a node at 7 where no device
    // answers, so Check Devices has a mismatch, a moved device, a missing one and an extra one to
    // report.
    channel.currentNodes().at(0)->setDeviceTag("FT-202");
    channel.currentNodes().at(1)->setDeviceTag("PT-201");
    QCOMPARE(addInstrumentNodes(session.product, {{1, 7, "LT-207", {3}, 0}}), std::string());
    QTest::mouseClick(scan.window->checkButton(), Qt::LeftButton);
    const QString check = scan.window->checkText()->toPlainText();
    for (const char* line :
         {"Channel1 Node(0) TT-101: found", "Channel2 Node(1): expected FT-202, found PT-201",
          "Channel2 Node(1) FT-202: found at Channel2 address 2",
          "Channel2 Node(7) LT-207: missing, no device answers at address 7",
          "Channel2 address 20: extra device LT-203, no node expects it"})
        QVERIFY2(check.contains(QString::fromUtf8(line)), qPrintable(check));
    scan.window->tabs()->setCurrentIndex(1);
    scan.picture("30-check-devices.png");
}

void DeviceScanTest::theTcpScanAsksFirstAndLeavesTheGatewayAsItWas() {
    test::SimulatorRun run(fiveDevices(GatewayModel::Vela3hTcp));
    ScanSession scan(GatewayModel::Vela3hTcp, run);
    // The TCP model can only scan through a scan configuration; the box is ticked and cannot be
    // changed.
    QVERIFY(scan.window->configurationBox()->isChecked());
    QVERIFY(!scan.window->configurationBox()->isEnabled());
    // What the gateway holds before.
    VerifyOutcome before =
        uploadGateway(GatewayModel::Vela3hTcp, *test::coreLink(GatewayModel::Vela3hTcp, run), scan.prompt());
    QVERIFY(before.uploaded());

    // Declining the question about interrupting polling must cancel the scan before the worker
    // starts.
    scan.prompt().answerNext(Answer::No);
    QTest::mouseClick(scan.window->scanButton(), Qt::LeftButton);
    QCOMPARE(scan.prompt().asked, std::vector<QuestionId>{QuestionId::InterruptPolling});
    QVERIFY(!scan.window->worker().running());

    scan.prompt().answerNext(Answer::Yes);
    scan.scan();
    const int pt = scan.rowOfAddress(1, 1);
    QCOMPARE(scan.cell(1, pt, 1), QStringLiteral("PT-201"));
    // A scan through a scan configuration fills the short tag but leaves the long tag column
    // empty.
    QCOMPARE(scan.cell(1, pt, 2), QString()); // no long tags through a scan configuration
    // Through the configuration only addresses 0-15 are scanned, so address 20 gets no row at all.
    QCOMPARE(scan.window->table(0)->rowCount(), 16);
    QCOMPARE(scan.rowOfAddress(1, 20), -1);
    // The gateway must hold what it held before, so the temporary scan configuration has been
    // undone.
    const VerifyOutcome after =
        verifyGateway(*before.gateway, *test::coreLink(GatewayModel::Vela3hTcp, run), scan.prompt());
    QVERIFY(after.holds());
}

QTEST_MAIN(DeviceScanTest)
#include "device_scan_test.moc"
