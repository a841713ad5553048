// The Modbus View against vela-sim run in-process, over Modbus TCP and over Modbus RTU on its
// pseudo-terminal: a downloaded project's device values shown decoded with unit, age and
// quality, a selected row drawn and exported, a send-data value written after the question,
// a silent gateway that leaves the window responsive.
#include "TestLocale.h"
#include "TransferFixture.h"
#include "app/StartSequence.h"
#include "base/Decimal.h"
#include "link/ConfigurationDownload.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"
#include "support/TempDir.h"
#include "tools/ModbusViewWindow.h"
#include "tools/ModbusValueModel.h"

#include <QAbstractButton>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace korvan;
using gui::ModbusViewWindow;
using gui::ModbusValueModel;

Q_DECLARE_METATYPE(korvan::GatewayModel)

namespace {

// Upper bound for every QTRY wait and signal wait below. With reads every 100 ms, the expected
// rows and values normally arrive long before it.
constexpr int waitMs = 10000;

// Builds simulator options for the given model with one tagged device whose values are fixed. The
// tests can then compare exact texts: the primary value 23.5 becomes the "23.5" cell and the
// current 12 becomes the "12" cell.
sim::SimOptions gatewayWithDevices(GatewayModel model) {
    sim::SimOptions options = test::simulatorFor(model);
    sim::SimulatedDevice device;
    device.tag = "TT-101";
    device.pv = {23.5f, 32};
    device.sv = {1.25f, 7};
    device.current = 12;
    device.percent = 50;
    options.devices = sim::DeviceSet{{{1, 0}, device}};
    options.timeScale = 1000;
    return options;
}

// The model's template, its first device also polled with command 1 (from memory 1100, so its
// float starts on a low byte) and command 34, whose damping value the PLC sends from 3000.
class ViewSession {
public:
    // Runs the setup in a fixed order. It loads the model template, adds two commands to the first
    // node of channel 0, renumbers, and downloads over a separate core link. Only then does it
    // build the window, so the window reads a gateway that already holds this configuration.
    ViewSession(GatewayModel model, test::SimulatorRun& run) : run_(run), fixture_(model, run) {
        using namespace command_item;
        gui::Session& session = fixture_.session;
        // QVERIFY and QCOMPARE leave the constructor early on failure, so window stays null. The
        // template file is taken from the build's binary folder and named after the model.
        QVERIFY(
            loadModelTemplate(session.product, session.state, fixture_.prompt,
                              std::string(KORVAN_BIN_DIR) + "/" + std::string(modelName(model)) + ".ini"));
        CHartbus& channel = *session.product.channel(0);
        COrlaNode* node = channel.currentNodes().at(0);
        // Received bytes 1100 to 1104, at two bytes per register, are registers 550 to 552. This
        // is the "550-552" range the first test looks for.
        COrlaCommand* pv = node->addHartCommand(session.product.registries(), 1);
        pv->setItemInt(ReceiveMemoryStart, 1100);
        pv->setItemInt(ReceiveLengthBytes, 5);
        // Send bytes 3000 to 3003 are registers 1500 to 1501, the row the write test selects and
        // writes to.
        COrlaCommand* damping = node->addHartCommand(session.product.registries(), 34);
        damping->setItemInt(SendMemoryStart, 3000);
        damping->setItemInt(SendLengthBytes, 4);
        damping->setItemInt(ReceiveMemoryStart, 1200);
        damping->setItemInt(ReceiveLengthBytes, 4);
        // Done once both commands are added and before the download, so the downloaded
        // configuration carries the channel's numbering with them.
        channel.renumberChannelCommands();
        // Only TCP models need the gateway address pointed at the local simulator. RTU reaches it
        // over the pseudo-terminal instead.
        if (isTcpModel(model))
            session.product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
        // This link serves only the download and is closed before the window opens its own
        // connection.
        auto link = test::coreLink(model, run);
        QCOMPARE(link->open(), ResultCode::Success);
        fixture_.prompt.answerNext(Answer::No); // no remote reset
        ConfigurationDownload download(session.product, *link, fixture_.prompt);
        QCOMPARE(download.downloadAll().code, ResultCode::Success);
        link->close();
        // Drops the records of the download's messages and reset question, so the tests' counts of
        // shown and asked start at zero.
        fixture_.prompt.shown.clear();
        fixture_.prompt.asked.clear();
        // These are set after the download. start() expects the window's host field to show this
        // same address for TCP.
        session.state.mode = WorkMode::Debug;
        session.state.gatewayIp = "127.0.0.1";
        window = std::make_unique<ModbusViewWindow>(session);
        window->setLibraryFolder(KORVAN_BIN_DIR);
    }

    // Opens the window and starts reading every 100 ms, as the engineer would.
    void start() {
        window->present();
        // For TCP the host and port are only checked, the port being the simulator's configuration
        // port. For RTU the simulator's Modbus pseudo-terminal path has to be typed in.
        if (isTcpModel(fixture_.session.state.model)) {
            QCOMPARE(window->hostEdit()->text(), QStringLiteral("127.0.0.1"));
            QCOMPARE(window->portSpin()->value(), int{run_.settings().configurationPort});
        } else {
            window->deviceEdit()->setText(QString::fromStdString(run_.simulator().modbusTerminalPath()));
        }
        // A 100 ms interval lets the several scans the tests wait for arrive well within waitMs.
        window->intervalSpin()->setValue(100);
        QTest::mouseClick(window->startButton(), Qt::LeftButton);
        QVERIFY(window->running());
    }

    // Matches tag and register range together and returns -1 when no row matches. Callers
    // therefore wait with QTRY until it is 0 or more before using the row.
    [[nodiscard]] int rowOf(const QString& tag, const QString& registers) const {
        ModbusValueModel* rows = window->rows();
        for (int row = 0; row < rows->rowCount(); ++row)
            if (cell(row, ModbusValueModel::Tag) == tag &&
                cell(row, ModbusValueModel::Registers) == registers)
                return row;
        return -1;
    }
    // Returns the display text of one model cell. A row of -1 gives an invalid index, whose data
    // converts to an empty string.
    [[nodiscard]] QString cell(int row, int column) const {
        return window->rows()->index(row, column).data().toString();
    }
    [[nodiscard]] test::ScriptedPrompt& prompt() { return fixture_.prompt; }

    // Built last in the constructor, after the download has succeeded. The tests reach its widgets
    // and model directly through this pointer.
    std::unique_ptr<ModbusViewWindow> window;

private:
    // Held by reference, so the SimulatorRun must outlive this session. Each test declares it
    // first.
    test::SimulatorRun& run_;
    test::TransferSession fixture_;
};

// Supplies the data rows, so the first test runs once over Modbus TCP and once over RTU.
void addModels() {
    QTest::addColumn<GatewayModel>("model");
    QTest::newRow("tcp") << GatewayModel::Vela3hTcp;
    QTest::newRow("rtu") << GatewayModel::Vela3hRtu;
}

} // namespace

class ModbusViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Under de_DE.UTF-8 too (see CMakeLists.txt): the same texts in every locale.
    void initTestCase() { test::expectAskedLocale(); }
    void showsTheValuesDecodedAndDrawsAndExportsTheTrend_data() { addModels(); }
    void showsTheValuesDecodedAndDrawsAndExportsTheTrend();
    void writesASendValueAfterTheQuestion();
    void aSilentGatewayLeavesTheWindowResponsive();
};

// Checks in order: accessible names, then the decoded primary value row and the current row, then
// an export refused before anything is drawn, then a trend drawn from the selected row and
// exported to CSV.
void ModbusViewTest::showsTheValuesDecodedAndDrawsAndExportsTheTrend() {
    QFETCH(GatewayModel, model);
    test::SimulatorRun run(gatewayWithDevices(model));
    ViewSession view(model, run);
    // Every control can be named by a screen reader.
    const ModbusViewWindow& w = *view.window;
    // Each widget whose accessible name is empty fails with its class name as the message.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             w.hostEdit(), w.portSpin(), w.deviceEdit(), w.intervalSpin(), w.startButton(), w.statusLabel(),
             w.table(), w.chartView(), w.exportButton(), w.writeEdit(), w.writeKind(), w.writeButton()})
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->metaObject()->className()));
    // Created before start() so it counts every scan the window shows, including those before the
    // row is selected.
    QSignalSpy scans(view.window.get(), &ModbusViewWindow::scanShown);
    view.start();

    const QString pv = QStringLiteral("Channel1 N0 C1 Primary Variable");
    // Rows appear only after the first reads, so the row is waited for before its index is taken.
    QTRY_VERIFY_WITH_TIMEOUT(view.rowOf(pv, QStringLiteral("550-552")) >= 0, waitMs);
    const int row = view.rowOf(pv, QStringLiteral("550-552"));
    QTRY_COMPARE_WITH_TIMEOUT(view.cell(row, ModbusValueModel::Value), QStringLiteral("23.5"), waitMs);
    QCOMPARE(view.cell(row, ModbusValueModel::Unit), QStringLiteral("Degrees Celsius"));
    QCOMPARE(view.cell(row, ModbusValueModel::Quality), QStringLiteral("read"));
    QVERIFY(view.cell(row, ModbusValueModel::SinceRead).endsWith(QStringLiteral(" ms")));
    // The low-byte warning follows from the float starting one byte into its first register.
    QVERIFY(view.cell(row, ModbusValueModel::Warning).startsWith(QStringLiteral("starts on a low byte")));
    const int status = view.rowOf(QStringLiteral("Channel1 N0 C3 Primary Variable Loop Current"), "0-1");
    QTRY_COMPARE_WITH_TIMEOUT(view.cell(status, ModbusValueModel::Value), QStringLiteral("12"), waitMs);
    QVERIFY(view.window->statusLabel()->text().contains(QStringLiteral("request")));

    // Nothing drawn yet: the export says what to do first.
    QTest::mouseClick(view.window->exportButton(), Qt::LeftButton);
    // A single message and no file request: the export stops before asking for a file while no
    // trend points exist.
    QCOMPARE(view.prompt().shown.size(), std::size_t{1});
    QVERIFY(view.prompt().fileRequests.empty());

    view.window->table()->selectRow(row);
    // Counted after the selection, so at least three new scans feed the selected row's trend,
    // which must then hold two points or more.
    const int before = static_cast<int>(scans.count());
    QTRY_VERIFY_WITH_TIMEOUT(scans.count() >= before + 3, waitMs);
    QVERIFY(view.window->trendPoints(static_cast<std::size_t>(row)) >= 2);

    test::TempDir dir;
    const std::string path = dir.file("trend.csv");
    // Queues the path the next file request will return, so the export writes without a dialog.
    view.prompt().chooseNext(path);
    QTest::mouseClick(view.window->exportButton(), Qt::LeftButton);
    // Still one message, the earlier one: a successful export shows nothing.
    QCOMPARE(view.prompt().shown.size(), std::size_t{1});
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file uses CRLF endings, so splitting on '\n' leaves '\r' on each line. Header, one data
    // line and a final newline already give three parts, hence size() >= 3.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.front(), QByteArray("Time,Tag,Value,Unit\r"));
    QVERIFY(lines.size() >= 3);
    // The first data line begins with the time, whose text varies, so only its tail of tag, value
    // and unit is compared.
    QVERIFY(lines[1].endsWith(",Channel1 N0 C1 Primary Variable,23.5,Degrees Celsius\r"));

    // Closing stops the reading and adds no message.
    view.window->close();
    QVERIFY(!view.window->running());
    QVERIFY(view.prompt().shown.size() == 1);
}

// Runs over TCP only. The write button stays disabled until a row is selected, and the send row's
// kind defaults to float.
void ModbusViewTest::writesASendValueAfterTheQuestion() {
    test::SimulatorRun run(gatewayWithDevices(GatewayModel::Vela3hTcp));
    ViewSession view(GatewayModel::Vela3hTcp, run);
    view.start();
    const QString damping = QStringLiteral("Channel1 N0 C34 Request data");
    QTRY_VERIFY_WITH_TIMEOUT(view.rowOf(damping, QStringLiteral("1500-1501")) >= 0, waitMs);
    const int row = view.rowOf(damping, QStringLiteral("1500-1501"));
    QVERIFY(!view.window->writeButton()->isEnabled());
    view.window->table()->selectRow(row);
    QVERIFY(view.window->writeButton()->isEnabled());
    QCOMPARE(view.window->writeKind()->currentText(), QStringLiteral("float"));

    // Each case types a value and either expects a message containing shown, with no question
    // asked, or expects the write question answered with answer. Only written decides whether a
    // write ends.
    const struct {
        const char* typed;
        Answer answer;
        const char* shown; // the message, empty: none
        bool written;
    } cases[] = {
        {"2,5", Answer::Yes, "'2,5' is not a number", false},
        {"2.5", Answer::No, "", false},
        {"2.5", Answer::Yes, "", true},
    };
    for (const auto& c : cases) {
        view.prompt().shown.clear();
        view.prompt().asked.clear();
        // An answer is queued only for cases that reach the question. A refused value must show
        // its message without asking.
        if (*c.shown == '\0')
            view.prompt().answerNext(c.answer);
        QSignalSpy written(view.window.get(), &ModbusViewWindow::writeEnded);
        view.window->writeEdit()->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(view.window->writeButton(), Qt::LeftButton);
        // Created after the click, so it counts only scans after the answer, the ones a write
        // would precede.
        QSignalSpy scans(view.window.get(), &ModbusViewWindow::scanShown);
        if (*c.shown != '\0') {
            QCOMPARE(view.prompt().shown.size(), std::size_t{1});
            QVERIFY2(view.prompt().shown.front().find(c.shown) != std::string::npos,
                     view.prompt().shown.front().c_str());
            QVERIFY(view.prompt().asked.empty());
            continue;
        }
        QCOMPARE(view.prompt().asked, std::vector<QuestionId>{QuestionId::WriteModbusValue});
        if (c.written) {
            // writeEnded's first argument true means the write succeeded. The row then shows the
            // send data as raw bytes: 2.5 as a big-endian IEEE 754 float is 40 20 00 00.
            QVERIFY(written.wait(waitMs));
            QCOMPARE(written.front().front().toBool(), true);
            QTRY_COMPARE_WITH_TIMEOUT(view.cell(row, ModbusValueModel::Value), QStringLiteral("40 20 00 00"),
                                      waitMs);
        } else {
            // Three scans after the answer: a write would have been made before them, and
            // nothing may have changed.
            QTRY_VERIFY_WITH_TIMEOUT(scans.size() >= 3, waitMs);
            QVERIFY(written.isEmpty());
            // The send area still holds the zeros it started with.
            QCOMPARE(view.cell(row, ModbusValueModel::Value), QStringLiteral("00 00 00 00"));
        }
    }
    QVERIFY(view.prompt().shown.size() <= 1);
}

// After one good read the simulator is halted. The row must turn to time-out while keeping its
// last value, with no message shown and the event loop never stalled for a second.
void ModbusViewTest::aSilentGatewayLeavesTheWindowResponsive() {
    test::SimulatorRun run(gatewayWithDevices(GatewayModel::Vela3hTcp));
    ViewSession view(GatewayModel::Vela3hTcp, run);
    view.start();
    const QString current = QStringLiteral("Channel1 N0 C3 Primary Variable Loop Current");
    QTRY_COMPARE_WITH_TIMEOUT(view.cell(view.rowOf(current, "0-1"), ModbusValueModel::Value),
                              QStringLiteral("12"), waitMs);
    run.halt();
    // Started after the halt, so its longest gap covers only the period in which the reads go
    // unanswered.
    const test::TickWatch watch;
    const int row = view.rowOf(current, "0-1");
    QTRY_COMPARE_WITH_TIMEOUT(view.cell(row, ModbusValueModel::Quality), QStringLiteral("time-out"), waitMs);
    QCOMPARE(view.cell(row, ModbusValueModel::Value), QStringLiteral("12")); // the last value read stays
    QVERIFY(view.window->statusLabel()->text().contains(QStringLiteral("not read")));
    QVERIFY(watch.longestGapMs() < 1000);
    QVERIFY2(view.prompt().shown.empty(), view.prompt().shown.front().c_str());
    view.window->close();
}

QTEST_MAIN(ModbusViewTest)
#include "modbus_view_test.moc"
