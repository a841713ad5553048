// The memory display against vela-sim over TCP and over a pseudo-terminal (Vela-3H-RTU): the
// rows on screen are read, an output byte is edited in place and sent, the grids are saved to
// and loaded from ".data" files, the faults give their messages while the program stays
// responsive, and closing mid-exchange leaves nothing behind.
#include "MemoryToolsFixture.h"
#include "app/AppState.h"
#include "support/JobWorker.h"
#include "support/TempDir.h"
#include "tools/CDlgMemoryDisplay.h"
#include "tools/MemoryExchange.h"
#include "tools/MemoryGridModel.h"

#include <QAction>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace korvan;
using korvan::gui::CDlgMemoryDisplay;
using korvan::gui::MemoryGridModel;

// Registering both types as metatypes lets them serve as QTest data columns, read back with QFETCH
// in the data-driven tests below.
Q_DECLARE_METATYPE(korvan::GatewayModel)
Q_DECLARE_METATYPE(korvan::sim::FaultPlan)

namespace {

using Strings = std::vector<std::string>;

// The background expected for cells past the end of a memory area, such as the second half of the
// input grid's last row.
const QColor grey(200, 200, 200);

// A memory display over the simulator, started as the Tool menu would start it.
struct MemoryWindow {
    // Debug mode and canShowMemory are set on the session before the dialog is built from it, so
    // the dialog sees them from the start.
    MemoryWindow(GatewayModel model, test::SimulatorRun& simulator)
        : run(simulator), session(model, simulator) {
        session.session.state.mode = WorkMode::Debug;
        session.session.state.canShowMemory = true;
        window = std::make_unique<CDlgMemoryDisplay>(session.session);
    }
    // Passes the choosers that point at this simulator; cancellingTheChoiceSendsNothing shows that
    // start returns false when the gateway chooser declines.
    bool start() { return window->start(test::choosersFor(run)); }
    // Column 0 holds the row's address as four decimal digits, and columns 1 to 16 hold its
    // sixteen bytes in hexadecimal.
    [[nodiscard]] QString cell(MemoryGridModel* model, int row, int column) const {
        return model->index(row, column).data().toString();
    }
    [[nodiscard]] test::ScriptedPrompt& prompt() { return session.prompt; }

    // Members are destroyed in reverse order, so the window goes before the session it was built
    // from, and the referenced run must outlive this object.
    test::SimulatorRun& run;
    test::TransferSession session;
    std::unique_ptr<CDlgMemoryDisplay> window;
};

// Writes bytes into the simulator's memory the way the window's Send does, before the window
// opens.
void preload(GatewayModel model, test::SimulatorRun& run, std::uint16_t address, std::uint8_t first) {
    // Uses a link of its own, closed again afterwards, so the window later finds the bytes already
    // in memory. The 64 bytes run first, first+1, and so on. With first = 0x10 the last is 0x4F,
    // which is what row 3, column 16 shows.
    auto link = test::coreLink(model, run);
    QCOMPARE(link->open(), ResultCode::Success);
    test::ScriptedPrompt prompt;
    Bytes data;
    for (int i = 0; i < 64; ++i)
        data.push_back(static_cast<std::uint8_t>(first + i));
    QVERIFY(writeMemory(*link, address, data, prompt).ok);
    link->close();
}

// Each test fed by this runs once over TCP and once over the pseudo-terminal model.
void addModels() {
    QTest::addColumn<GatewayModel>("model");
    QTest::newRow("tcp") << GatewayModel::Vela3hTcp;
    QTest::newRow("pty") << GatewayModel::Vela3hRtu;
}

// Clicks the centre of the cell's visual rectangle, so the cell must be scrolled into view first.
void clickCell(QTableView* view, int row, int column) {
    const QRect rect = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// The _data slots that call addModels, or fill their own columns, supply the rows each matching
// test reads with QFETCH.
class MemoryDisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheRowsOnScreen_data() { addModels(); }
    void readsTheRowsOnScreen();
    void editsAnOutputByteInPlace_data();
    void editsAnOutputByteInPlace();
    void anEditedByteStaysUntilSentOrReverted();
    void sendWritesTheFourRowsOnScreen_data() { addModels(); }
    void sendWritesTheFourRowsOnScreen();
    void stopAndGoOnPauseAnArea();
    void savesAndLoadsDataFiles();
    void aBadFileChangesNothing();
    void faultsGiveTheirMessages_data();
    void faultsGiveTheirMessages();
    void closingMidExchangeLeavesNothingOpen_data() { addModels(); }
    void closingMidExchangeLeavesNothingOpen();
    void cancellingTheChoiceSendsNothing();
};

// Preloads both ends of the input area, 0x10 onward at address 0 and 0x80 onward at 2944, so that
// both reads can be told apart.
void MemoryDisplayTest::readsTheRowsOnScreen() {
    QFETCH(GatewayModel, model);
    test::SimulatorRun run(test::simulatorFor(model));
    preload(model, run, 0, 0x10);
    preload(model, run, 2944, 0x80);
    MemoryWindow memory(model, run);
    QVERIFY(memory.start());
    // The window shows asynchronously after start returns, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(memory.window->isVisible(), test::exchangeWaitMs);
    MemoryGridModel* input = memory.window->inputModel();
    QCOMPARE(memory.cell(input, 0, 0), QStringLiteral("0000"));
    // Rows hold 16 bytes, so row 3 starts at 3 × 16 = 48.
    QCOMPARE(memory.cell(input, 3, 0), QStringLiteral("0048"));
    // The output grid's addresses start at 3000.
    QCOMPARE(memory.cell(memory.window->outputModel(), 0, 0), QStringLiteral("3000"));

    // Scrolled to the top, a tick reads 08 04 00 00 00 40 4C and fills rows 0000-0048.
    QTRY_COMPARE_WITH_TIMEOUT(memory.cell(input, 3, 16), QStringLiteral("4F"), test::exchangeWaitMs);
    // Byte 0 is the first preloaded value.
    QCOMPARE(memory.cell(input, 0, 1), QStringLiteral("10"));
    QVERIFY(test::received(run, Bytes{0x08, 0x04, 0x00, 0x00, 0x00, 0x40, 0x4C}));

    // At the bottom the read starts at 2944; only the 56 bytes up to 2999 show, and the last
    // row's second half stays grey and empty.
    memory.window->inputView()->scrollToBottom();
    // Row 184 starts at 184 × 16 = 2944, the second preloaded block.
    QTRY_COMPARE_WITH_TIMEOUT(memory.cell(input, 184, 1), QStringLiteral("80"), test::exchangeWaitMs);
    QVERIFY(test::received(run, closeFrame({0x08, 0x04, 0x00, 0x0B, 0x80, 0x40})));
    // Row 187 starts at 2992, so column 8 is address 2999, byte 55 of the block: 0x80 + 55 = 0xB7.
    QCOMPARE(memory.cell(input, 187, 8), QStringLiteral("B7"));
    // Columns 9 to 16 would be addresses 3000 to 3007, beyond the input area's end at 2999.
    for (int column = 9; column <= 16; ++column) {
        QCOMPARE(memory.cell(input, 187, column), QString());
        QCOMPARE(input->index(187, column).data(Qt::BackgroundRole).value<QBrush>().color(), grey);
    }
    // The address column has its own colour, unlike the grey of cells that lie outside the area.
    QCOMPARE(input->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(49, 106, 197));
    // The output area is read too, in turn.
    QVERIFY(!test::framesStartingWith(run, Bytes{0x08, 0x04, 0x00, 0x0B, 0xB8}).empty());
    // A successful refresh shows no message.
    QVERIFY(memory.prompt().shown.empty());
    // A screenshot is saved only when KORVAN_SHOTS is set, named after the data row.
    if (qEnvironmentVariableIsSet("KORVAN_SHOTS"))
        memory.window->grab().save(QStringLiteral("/tmp/gwd-memory-%1.png").arg(QTest::currentDataTag()));
}

// Only two hexadecimal digits are accepted. Lower case is shown upper case, and any other entry
// leaves the preloaded 3C in place.
void MemoryDisplayTest::editsAnOutputByteInPlace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case") << "7f"
                                << "7F";
    QTest::newRow("not hexadecimal") << "7G"
                                     << "3C";
    QTest::newRow("three digits") << "123"
                                  << "3C";
    QTest::newRow("one digit") << "7"
                               << "3C";
}

// The output area is preloaded with 0x3C at 3000, so the cell edited is address 3000.
void MemoryDisplayTest::editsAnOutputByteInPlace() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
    preload(GatewayModel::Vela3hTcp, run, 3000, 0x3C);
    MemoryWindow memory(GatewayModel::Vela3hTcp, run);
    memory.window->show();
    QVERIFY(memory.start());
    MemoryGridModel* output = memory.window->outputModel();
    // The test waits for the refresh to show the preloaded byte before it stops the output area.
    QTRY_COMPARE_WITH_TIMEOUT(memory.cell(output, 0, 1), QStringLiteral("3C"), test::exchangeWaitMs);
    QTest::mouseClick(memory.window->outputStopButton(), Qt::LeftButton);

    QTableView* view = memory.window->outputView();
    clickCell(view, 0, 1);
    QPointer<QLineEdit> editor;
    // The editor is a QLineEdit child of the view. A QPointer is used because ending the edit may
    // delete the editor, which the check after Return allows for.
    QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("3C"));
    // The whole old text is selected, so typed characters replace it rather than add to it.
    QCOMPARE(editor->selectedText(), QStringLiteral("3C"));
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Escape); // does nothing: neither the edit nor the window ends
    QVERIFY(editor->isVisible());
    QVERIFY(memory.window->isVisible());
    // Return commits the typed text, and the model then accepts or rejects it.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(editor.isNull() || !editor->isVisible());
    QCOMPARE(memory.cell(output, 0, 1), shown);
    QVERIFY(memory.window->isVisible());
}

// Leaves the output refresh running, to show that an edited byte is held against it.
void MemoryDisplayTest::anEditedByteStaysUntilSentOrReverted() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
    preload(GatewayModel::Vela3hTcp, run, 3000, 0x3C);
    MemoryWindow memory(GatewayModel::Vela3hTcp, run);
    memory.window->show();
    QVERIFY(memory.start());
    MemoryGridModel* output = memory.window->outputModel();
    QTableView* view = memory.window->outputView();
    QPushButton* revert = memory.window->revertButton();
    QTRY_COMPARE_WITH_TIMEOUT(memory.cell(output, 0, 1), QStringLiteral("3C"), test::exchangeWaitMs);
    QVERIFY(!revert->isEnabled());
    // A bold font marks a byte that is held: edited but neither sent nor reverted.
    const auto bold = [output](int row, int column) {
        return output->index(row, column).data(Qt::FontRole).value<QFont>().bold();
    };

    // Typed while the refresh runs: the editor opens with the old text selected, typing
    // replaces it, and the byte stays in bold while every other cell follows the gateway.
    clickCell(view, 0, 1);
    QPointer<QLineEdit> editor;
    QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
    QCOMPARE(editor->selectedText(), QStringLiteral("3C"));
    QTest::keyClicks(editor, QStringLiteral("7f"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(editor.isNull() || !editor->isVisible());
    QCOMPARE(memory.cell(output, 0, 1), QStringLiteral("7F"));
    QVERIFY(bold(0, 1));
    // Revert is enabled only while at least one byte is held.
    QVERIFY(revert->isEnabled());
    // Changes the gateway under the window. The refresh then shows 0x51 at address 3001 while the
    // held 7F at 3000 stays.
    preload(GatewayModel::Vela3hTcp, run, 3000, 0x50);
    QTRY_COMPARE_WITH_TIMEOUT(memory.cell(output, 0, 2), QStringLiteral("51"), test::exchangeWaitMs);
    QCOMPARE(memory.cell(output, 0, 1), QStringLiteral("7F"));
    QVERIFY(!bold(0, 2));

    // Escape on the cell puts back what the gateway holds.
    QCOMPARE(view->currentIndex(), output->index(0, 1));
    // Escape on the view itself, with no editor open, drops the hold and shows the gateway's
    // current 0x50.
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(memory.cell(output, 0, 1), QStringLiteral("50"));
    QVERIFY(!bold(0, 1));
    QVERIFY(!revert->isEnabled());
    QVERIFY(memory.window->isVisible());

    // A character typed on the current cell opens its editor and replaces the text; a cell
    // only clicked through is not held. "Revert" puts back every edited byte.
    QTest::keyClick(view, 'a');
    QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
    // Typing 'a' on the cell opened the editor with "a" already in it, so '5' makes "a5", stored
    // upper case as A5.
    QTest::keyClick(editor, '5');
    QCOMPARE(editor->text(), QStringLiteral("a5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(memory.cell(output, 0, 1), QStringLiteral("A5"));
    clickCell(view, 0, 3);
    clickCell(view, 0, 4);
    QTRY_VERIFY(view->currentIndex() == output->index(0, 4));
    // Grid columns count from 0 while model column 0 holds the address, so grid column 2 is model
    // column 3, a cell only clicked through.
    QVERIFY(!output->grid().held(0, 2));
    QVERIFY(bold(0, 1));
    QTest::mouseClick(revert, Qt::LeftButton);
    QCOMPARE(memory.cell(output, 0, 1), QStringLiteral("50"));
    QVERIFY(!revert->isEnabled());

    // Sent, the byte is the gateway's: the refresh follows it again.
    QVERIFY(output->setData(output->index(0, 1), QStringLiteral("e1")));
    QTest::mouseClick(memory.window->sendButton(), Qt::LeftButton);
    // The message names 3000 to 3063: the 64 bytes of the four rows on screen.
    QTRY_COMPARE_WITH_TIMEOUT(memory.prompt().shown, Strings{"Success to write the memory:3000~3063"},
                              test::exchangeWaitMs);
    QVERIFY(!bold(0, 1));
    QVERIFY(!revert->isEnabled());
    // After the send nothing is held, so the next refresh shows the gateway's new 0x90.
    preload(GatewayModel::Vela3hTcp, run, 3000, 0x90);
    QTRY_COMPARE_WITH_TIMEOUT(memory.cell(output, 0, 1), QStringLiteral("90"), test::exchangeWaitMs);
    if (qEnvironmentVariableIsSet("KORVAN_SHOTS")) {
        QVERIFY(output->setData(output->index(1, 5), QStringLiteral("AB")));
        memory.window->grab().save(QStringLiteral("/tmp/gwd-memory-held.png"));
    }
}

// Checks the exact frame Send writes, and that the address range follows the scroll position.
void MemoryDisplayTest::sendWritesTheFourRowsOnScreen() {
    QFETCH(GatewayModel, model);
    test::SimulatorRun run(test::simulatorFor(model));
    preload(model, run, 3000, 0x01);
    MemoryWindow memory(model, run);
    memory.window->show();
    QVERIFY(memory.start());
    MemoryGridModel* output = memory.window->outputModel();
    // Row 3, column 16 is byte 63: 0x01 + 63 = 0x40, the last preloaded byte on screen.
    QTRY_COMPARE_WITH_TIMEOUT(memory.cell(output, 3, 16), QStringLiteral("40"), test::exchangeWaitMs);
    // Both areas are stopped so that no read interleaves with the write and its frame can be
    // matched.
    QTest::mouseClick(memory.window->outputStopButton(), Qt::LeftButton);
    QTest::mouseClick(memory.window->inputStopButton(), Qt::LeftButton);
    QVERIFY(output->setData(output->index(0, 1), QStringLiteral("ee")));
    // A cell emptied by a loaded file goes as 00.
    auto rows = output->grid().rows();
    // Grid row 1, column 0 is byte 16, address 3016.
    rows[1][0].clear();
    output->grid().setRows(rows);

    QTest::mouseClick(memory.window->sendButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(memory.prompt().shown, Strings{"Success to write the memory:3000~3063"},
                              test::exchangeWaitMs);
    // The write frame starts at 0x0BB8, which is 3000. Byte 0 is the edited 0xEE, byte 16 the
    // emptied cell sent as 00, and every other byte i is the preloaded 1 + i.
    Bytes expected{0x48, 0x43, 0x00, 0x0B, 0xB8};
    for (int i = 0; i < 64; ++i)
        expected.push_back(i == 0 ? 0xEE : i == 16 ? 0 : static_cast<std::uint8_t>(1 + i));
    QVERIFY(test::received(run, closeFrame(expected)));

    // Scrolled down, Send follows the rows on screen.
    memory.window->outputView()->scrollTo(output->index(10, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(CDlgMemoryDisplay::topVisibleRow(memory.window->outputView()), std::size_t{10});
    QTest::mouseClick(memory.window->sendButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(memory.prompt().shown.size(), std::size_t{2}, test::exchangeWaitMs);
    QCOMPARE(memory.prompt().shown.back(), std::string("Success to write the memory:3160~3223"));
    QVERIFY(memory.window->isVisible());
}

// Uses the one-channel TCP model. The button's text and accessible name both switch between Stop
// and Go on.
void MemoryDisplayTest::stopAndGoOnPauseAnArea() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela1hTcp));
    MemoryWindow memory(GatewayModel::Vela1hTcp, run);
    QVERIFY(memory.start());
    QPushButton* stop = memory.window->inputStopButton();
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(stop->text(), QStringLiteral("Go on"));
    QCOMPARE(stop->accessibleName(), QStringLiteral("Go on"));
    // Counts the frames that begin like the input area's read from the top, before the wait.
    const std::size_t before = test::framesStartingWith(run, Bytes{0x08, 0x04, 0x00, 0x00, 0x00}).size();
    // Only the output area is read while the input area is stopped.
    const std::size_t frames = run.simulator().frames().size();
    // At least three more frames of any kind must arrive, and none of them may be an input read.
    QTRY_VERIFY_WITH_TIMEOUT(run.simulator().frames().size() >= frames + 3, test::exchangeWaitMs);
    QCOMPARE(test::framesStartingWith(run, Bytes{0x08, 0x04, 0x00, 0x00, 0x00}).size(), before);
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    // After Go on, input reads resume, and the count rises again.
    QTRY_VERIFY_WITH_TIMEOUT(test::framesStartingWith(run, Bytes{0x08, 0x04, 0x00, 0x00, 0x00}).size() >
                                 before,
                             test::exchangeWaitMs);
}

// The file chooser is replaced by one that returns whatever nextPath holds when a button is
// clicked.
void MemoryDisplayTest::savesAndLoadsDataFiles() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
    test::TempDir dir;
    MemoryWindow memory(GatewayModel::Vela3hTcp, run);
    QString nextPath;
    memory.window->setFileChooser([&nextPath](QWidget*, bool) { return std::optional<QString>(nextPath); });
    QVERIFY(memory.start());
    QTest::mouseClick(memory.window->outputStopButton(), Qt::LeftButton);
    QTest::mouseClick(memory.window->inputStopButton(), Qt::LeftButton);
    // Waits for any exchange already started to finish, so that no refresh lands on the cells
    // filled next.
    QTRY_VERIFY_WITH_TIMEOUT(!memory.window->worker()->busy(), test::exchangeWaitMs);

    // All 125 × 16 output cells: bytes, and an empty cell now and then.
    MemoryGridModel* output = memory.window->outputModel();
    // Fills 125 rows with (row × 16 + column) mod 256 in two hex digits, and leaves a cell empty
    // where row + column is a multiple of 7. In row 0 that empties columns 7 and 14.
    for (int row = 0; row < 125; ++row)
        for (int column = 1; column <= 16; ++column)
            if ((row + column) % 7 != 0)
                QVERIFY(output->setData(
                    output->index(row, column),
                    QStringLiteral("%1").arg((row * 16 + column) % 256, 2, 16, QLatin1Char('0'))));
    const auto saved = output->grid().rows();
    nextPath = QString::fromStdString(dir.file("output"));
    QTest::mouseClick(memory.window->outputSaveButton(), Qt::LeftButton);
    const std::string text = test::readFile(dir.file("output"));
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 125);
    // Each line holds 16 cells of the form "XX " and ends with \r\r\n: 16 × 3 + 3 = 51 characters.
    // An empty cell is written as NO.
    QCOMPARE(text.substr(0, 51), std::string("01 02 03 04 05 06 NO 08 09 0A 0B 0C 0D NO 0F 10 \r\r\n"));

    // The grid is cleared first, so equality after loading proves the file restored every cell.
    output->clear();
    QTest::mouseClick(memory.window->outputLoadButton(), Qt::LeftButton);
    QVERIFY(output->grid().rows() == saved);
    QCOMPARE(memory.cell(output, 124, 16), QString::fromStdString(saved[124][15]));

    // The input grid saves its 188 rows; an existing file is replaced without asking.
    nextPath = QString::fromStdString(dir.file("output"));
    QTest::mouseClick(memory.window->inputSaveButton(), Qt::LeftButton);
    const std::string input = test::readFile(dir.file("output"));
    // The input area's 188 rows cover addresses 0 to 2999, the last row being only half used.
    QCOMPARE(std::count(input.begin(), input.end(), '\n'), 188);
    QVERIFY(memory.prompt().shown.empty());
    // Loading does not send anything.
    QVERIFY(test::framesStartingWith(run, Bytes{0x48}).empty());
}

void MemoryDisplayTest::aBadFileChangesNothing() {
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
    test::TempDir dir;
    test::writeFile(dir.file("bad.data"), "00 11 \r\r\nZZ \r\r\n");
    MemoryWindow memory(GatewayModel::Vela3hTcp, run);
    std::optional<QString> nextPath = QString::fromStdString(dir.file("bad.data"));
    memory.window->setFileChooser([&nextPath](QWidget*, bool) { return nextPath; });
    QVERIFY(memory.start());
    QTest::mouseClick(memory.window->outputStopButton(), Qt::LeftButton);
    MemoryGridModel* output = memory.window->outputModel();
    QVERIFY(output->setData(output->index(0, 1), QStringLiteral("5A")));
    QTest::mouseClick(memory.window->outputLoadButton(), Qt::LeftButton);
    QCOMPARE(memory.cell(output, 0, 1), QStringLiteral("5A"));
    QCOMPARE(memory.cell(output, 0, 2), QString());
    QCOMPARE(memory.prompt().shown.size(), std::size_t{1});
    QVERIFY(memory.prompt().shown[0].find("Line 2 holds \"ZZ\"") != std::string::npos);

    nextPath = QString::fromStdString(dir.file("missing.data"));
    QTest::mouseClick(memory.window->outputLoadButton(), Qt::LeftButton);
    QCOMPARE(memory.prompt().shown.size(), std::size_t{2});
    QVERIFY(memory.prompt().shown[1].find("could not be read") != std::string::npos);
    // A cancelled dialog does nothing.
    nextPath.reset();
    QTest::mouseClick(memory.window->outputLoadButton(), Qt::LeftButton);
    QTest::mouseClick(memory.window->outputSaveButton(), Qt::LeftButton);
    QCOMPARE(memory.prompt().shown.size(), std::size_t{2});
    QCOMPARE(memory.cell(output, 0, 1), QStringLiteral("5A"));
}

// Each row pairs a simulator fault with the first message expected. It also records whether the
// window then closes or stays open and reads on.
void MemoryDisplayTest::faultsGiveTheirMessages_data() {
    QTest::addColumn<GatewayModel>("model");
    QTest::addColumn<sim::FaultPlan>("faults");
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    sim::FaultPlan silent;
    silent.silentFrom = 1;
    sim::FaultPlan late;
    late.lateAt = 1;
    late.lateMs = 1500;
    sim::FaultPlan corrupted;
    corrupted.badChecksumAt = 1;
    sim::FaultPlan refused;
    refused.refuseConnections = true;
    const QString readFails =
        QStringLiteral("Reads the configuration fails, verify the IP address and port number are correct!");
    const QString connectFails =
        QStringLiteral("Connection fails, make sure the IP address and port number are correct!");
    const auto tcp = GatewayModel::Vela3hTcp;
    const auto pty = GatewayModel::Vela3hRtu;
    // Over TCP, a silent, late or refused gateway leaves the window open, while a corrupted answer
    // closes it.
    QTest::newRow("tcp silent") << tcp << silent << false << readFails << false;
    QTest::newRow("tcp late") << tcp << late << false << readFails << false;
    QTest::newRow("tcp corrupted") << tcp << corrupted << false << "Read and check data error" << true;
    QTest::newRow("tcp refused") << tcp << refused << false << connectFails << false;
    QTest::newRow("tcp send silent") << tcp << silent << true << readFails << false;
    QTest::newRow("tcp send refused") << tcp << refused << true << connectFails << false;
    QTest::newRow("tcp send corrupted") << tcp << corrupted << true << "Download failed" << true;
    // Over the pseudo-terminal, every row listed closes the window.
    QTest::newRow("pty silent") << pty << silent << false << "Failed reading serial port" << true;
    QTest::newRow("pty late") << pty << late << false << "Failed reading serial port" << true;
    QTest::newRow("pty corrupted") << pty << corrupted << false << "Read and check data error" << true;
    QTest::newRow("pty send silent") << pty << silent << true << "Download failed" << true;
}

void MemoryDisplayTest::faultsGiveTheirMessages() {
    QFETCH(GatewayModel, model);
    QFETCH(sim::FaultPlan, faults);
    QFETCH(bool, send);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    test::SimulatorRun run(test::simulatorFor(model, faults));
    MemoryWindow memory(model, run);
    QSignalSpy closed(memory.window.get(), &CDlgMemoryDisplay::closed);
    // The TickWatch records gaps in the event loop. The checks at the end require the longest gap
    // to stay under one second and more than ten ticks to occur, whatever the fault.
    const test::TickWatch watch;
    QVERIFY(memory.start());
    QTRY_VERIFY_WITH_TIMEOUT(memory.window->isVisible(), test::exchangeWaitMs);
    // For the send rows, both areas are stopped first, so the fault meets the write rather than a
    // read.
    if (send) {
        QTest::mouseClick(memory.window->outputStopButton(), Qt::LeftButton);
        QTest::mouseClick(memory.window->inputStopButton(), Qt::LeftButton);
        QTest::mouseClick(memory.window->sendButton(), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!memory.prompt().shown.empty(), test::exchangeWaitMs);
    QCOMPARE(QString::fromStdString(memory.prompt().shown.front()), message);
    if (closes) {
        QTRY_VERIFY_WITH_TIMEOUT(!memory.window->isVisible(), test::exchangeWaitMs);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!memory.window->timer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!memory.window->worker()->busy(), test::exchangeWaitMs);
        // Once closed, the window shows only the one message, and any exchange still under way
        // adds none.
        QCOMPARE(memory.prompt().shown.size(), std::size_t{1});
    } else {
        // The window stays and reads on at the next tick.
        QVERIFY(memory.window->isVisible());
        // Still open, the window keeps its timer running, so it reads on at the next tick.
        QVERIFY(memory.window->timer()->isActive());
        QCOMPARE(closed.size(), 0);
    }
    QVERIFY2(watch.longestGapMs() < 1000, qPrintable(QString::number(watch.longestGapMs())));
    QTRY_VERIFY(watch.ticks() > 10);
}

// A 700 ms late answer keeps the worker busy, so the window is closed in the middle of an
// exchange.
void MemoryDisplayTest::closingMidExchangeLeavesNothingOpen() {
    QFETCH(GatewayModel, model);
    sim::FaultPlan faults;
    faults.lateAt = 1;
    faults.lateMs = 700;
    test::SimulatorRun run(test::simulatorFor(model, faults));
    MemoryWindow memory(model, run);
    QVERIFY(memory.start());
    QTRY_VERIFY_WITH_TIMEOUT(!run.simulator().frames().empty(), test::exchangeWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(memory.window->worker()->busy(), test::exchangeWaitMs);
    const test::TickWatch watch;
    QSignalSpy destroyed(memory.window.get(), &QObject::destroyed);
    memory.window->close();
    // close stops the timer at once, even while the worker still runs.
    QVERIFY(!memory.window->timer()->isActive());
    // Ownership is taken from the unique_ptr so the window is not deleted while its worker is
    // busy; deleteWhenIdle deletes it once the worker is idle.
    auto* window = memory.window.release();
    deleteWhenIdle(window, *window->worker());
    QVERIFY(destroyed.wait(test::exchangeWaitMs));
    QVERIFY(memory.prompt().shown.empty());
    // No connection to the simulator remains after the window is gone.
    QVERIFY(run.waitForNoConnection());
    QVERIFY(watch.longestGapMs() < 1000);
}

// What is offered again afterwards is its opener's: see the main window's memory tools test.
void MemoryDisplayTest::cancellingTheChoiceSendsNothing() {
    // The gateway chooser declines, so start returns false. The window stays hidden, the link kind
    // stays Ethernet, and the simulator receives no frame.
    test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp));
    MemoryWindow memory(GatewayModel::Vela3hTcp, run);
    AppState& state = memory.session.session.state;
    gui::CDlgupdown::Choosers cancelled = test::choosersFor(run);
    cancelled.gateway = [](gui::Session&, QWidget*) { return false; };
    QVERIFY(!memory.window->start(cancelled));
    QVERIFY(!memory.window->isVisible());
    QCOMPARE(state.linkKind, LinkKind::Ethernet);
    QVERIFY(run.simulator().frames().empty());
}

// QTEST_MAIN supplies main, and the moc include provides the meta-object code for the Q_OBJECT
// test class defined in this source file.
QTEST_MAIN(MemoryDisplayTest)
#include "memory_display_test.moc"
