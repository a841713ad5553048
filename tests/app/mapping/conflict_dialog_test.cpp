/*
 * Tests the conflict dialog over a product session: a project tree with check boxes, two usage
 * grids for send and receive data memory, a legend, and a list of overlapping pairs. Each Fixture
 * puts commands with given mappings on the first node of chosen channels and then shows the
 * dialog. Tests click check boxes and labels in the tree and read back each grid cell's background
 * colour and accessible text, which name a byte as unused, valid, conflicting, exceeded or
 * selected. Cells are reached through usageGridCell, so the tests and the dialog share one layout
 * of byte index to row and column.
 */
#include "SessionFixture.h"
#include "mapping/ConflictDetection.h"
#include "mapping/ConflictDialog.h"
#include "mapping/ConflictTreeView.h"
#include "mapping/MemoryUsageMap.h"
#include "mapping/UsageGridLayout.h"
#include "mapping/UsageMapModel.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"
#include "project/ProjectTreeModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <array>
#include <memory>
#include <vector>

using namespace korvan;

namespace {

// A command's mapping: send start, send length, receive start, receive length.
using Mapping = std::array<int, 4>;

// Expected cell colours, paired in the legend test with Unused, Valid, Conflict, Exceeded and
// Selected.
const QColor white(255, 255, 255);
const QColor green(0, 255, 0);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);
const QColor blue(49, 106, 197);

// A product with commands on the first node of its channels, and the dialog over it, shown.
// Every command gets its own HART number (33, 34, ...) so that its tree label is unique.
struct Fixture {
    // Numbers start at 33 and rise by one per command in list order, so the first command is
    // Command ID33 and the second ID34 whatever channels they are on.
    explicit Fixture(const std::vector<std::pair<std::size_t, Mapping>>& commands) {
        unsigned number = 33;
        for (const auto& [channel, mapping] : commands)
            addCommand(channel, number++, mapping);
        dialog = std::make_unique<gui::ConflictDialog>(fixture.session.product);
        dialog->show();
    }

    void addCommand(std::size_t channel, unsigned number, const Mapping& mapping) {
        using namespace command_item;
        CProductTarn& product = fixture.session.product;
        CHartbus* bus = product.channel(channel);
        // Reuses the channel's first node when it has one, so every command on a channel lands
        // under Node(0).
        COrlaNode* node = bus->currentNodes().empty() ? bus->addNode() : bus->currentNodes().front();
        COrlaCommand* command = node->addHartCommand(product.registries(), number);
        // The four Mapping slots are written in the order of the alias: send start, send length,
        // receive start, receive length.
        command->setItemInt(SendMemoryStart, mapping[0]);
        command->setItemInt(SendLengthBytes, mapping[1]);
        command->setItemInt(ReceiveMemoryStart, mapping[2]);
        command->setItemInt(ReceiveLengthBytes, mapping[3]);
    }

    gui::ConflictTreeView* tree() const {
        return dialog->findChild<gui::ConflictTreeView*>(QStringLiteral("Project tree"));
    }
    gui::ProjectTreeModel* treeModel() const { return qobject_cast<gui::ProjectTreeModel*>(tree()->model()); }
    QModelIndex item(const char* label) const { return treeModel()->findLabel(QString::fromLatin1(label)); }

    QTableView* grid(UsageGrid grid) const {
        return dialog->findChild<QTableView*>(grid == UsageGrid::Send
                                                  ? QStringLiteral("Send-data-memory")
                                                  : QStringLiteral("Receive-data-memory"));
    }
    // The view's cell of map byte `index`, placed by the core's grid layout (the table has
    // no row and column for the grid's header row and column).
    QModelIndex cell(UsageGrid which, int index) const {
        const GridCell at = usageGridCell(index);
        return grid(which)->model()->index(at.row - 1, at.column - 1);
    }
    QColor colour(UsageGrid which, int index) const {
        // Reads the model's BackgroundRole; what the view actually paints is checked separately by
        // grabbing it.
        return cell(which, index).data(Qt::BackgroundRole).value<QColor>();
    }

    // Scrolling first keeps the check box's centre inside the viewport, where the click must land.
    void clickCheckBox(const char* label) const {
        const QModelIndex index = item(label);
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->checkBoxRect(index).center());
    }
    // The click lands 40 pixels right of the check box at the row's mid height, on the label, so
    // the item is selected without toggling its check state.
    void clickLabel(const char* label) const {
        const QModelIndex index = item(label);
        tree()->scrollTo(index);
        const QRect box = tree()->checkBoxRect(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          QPoint(box.right() + 40, tree()->visualRect(index).center().y()));
    }
    // Only Qt::Checked counts, so a partially checked item reads as unchecked.
    bool isChecked(const char* label) const {
        return item(label).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    // Declared before the dialog, so it is destroyed after the dialog that works on its product.
    test::SessionFixture fixture{GatewayModel::Vela3hTcp};
    std::unique_ptr<gui::ConflictDialog> dialog;
};

// First index in [first, last] whose colour is not `expected`, or -1.
int firstOtherColour(const Fixture& f, UsageGrid grid, int first, int last, const QColor& expected) {
    // Both ends are inclusive: first 0 and last 3 check four cells.
    for (int i = first; i <= last; ++i)
        if (f.colour(grid, i) != expected)
            return i;
    return -1;
}

} // namespace

// Lets UsageGrid travel in a QVariant, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(UsageGrid)

class ConflictDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One command on channel 1: the tree opens with channels, node and command present, channel
    // and node expanded and nothing checked, so every cell of both grids is white.
    void opensWithTheWholeTreeExpandedAndUnchecked() {
        Fixture f({{0, {3000, 4, 0, 4}}});
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Conflict Detection"));
        QVERIFY(f.dialog->isModal());
        // The dialog has no push buttons; it closes through Escape, as the next test shows.
        QVERIFY(f.dialog->findChildren<QPushButton*>().isEmpty());
        QCOMPARE(f.treeModel()->index(0, 0).data().toString(), QStringLiteral("Fieldbus"));
        QCOMPARE(f.treeModel()->rowCount(), 4);
        for (const char* label : {"Channel1", "Node(0)", "Command ID33", "Channel3"}) {
            QVERIFY2(f.item(label).isValid(), label);
            QVERIFY2(!f.isChecked(label), label);
        }
        QVERIFY(f.tree()->isExpanded(f.item("Channel1")));
        QVERIFY(f.tree()->isExpanded(f.item("Node(0)")));
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 0, UsageGridCells - 1, white), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 0, UsageGridCells - 1, white), -1);
    }

    void escapeClosesTheDialog() {
        Fixture f({});
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        // Escape on the tree rejects the dialog rather than accepting it.
        QTest::keyClick(f.tree(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialog->isVisible(), 2000);
        QCOMPARE(f.dialog->result(), static_cast<int>(QDialog::Rejected));
    }

    // Rows are 32 bytes apart: the send grid starts at 3000, so row 1 is 3032 and row 199 is 3000
    // + 199 × 32 = 9368; the receive grid starts at 0, padded to four digits, so row 199 is 6368.
    void gridsShowColumnNumbersAndRowAddresses_data() {
        QTest::addColumn<UsageGrid>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("address");
        QTest::newRow("send first") << UsageGrid::Send << 0 << QStringLiteral("3000");
        QTest::newRow("send second") << UsageGrid::Send << 1 << QStringLiteral("3032");
        QTest::newRow("send last") << UsageGrid::Send << 199 << QStringLiteral("9368");
        QTest::newRow("receive first") << UsageGrid::Receive << 0 << QStringLiteral("0000");
        QTest::newRow("receive second") << UsageGrid::Receive << 1 << QStringLiteral("0032");
        QTest::newRow("receive last") << UsageGrid::Receive << 199 << QStringLiteral("6368");
    }

    void gridsShowColumnNumbersAndRowAddresses() {
        QFETCH(UsageGrid, grid);
        QFETCH(int, row);
        QFETCH(QString, address);
        Fixture f({});
        QTableView* view = f.grid(grid);
        QVERIFY(view);
        // The tester checks the model's consistency while it lives and reports failures through
        // QtTest.
        QAbstractItemModelTester tester(view->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 200 rows of 32 columns give 6400 cells per grid.
        QCOMPARE(view->model()->rowCount(), 200);
        QCOMPARE(view->model()->columnCount(), 32);
        QCOMPARE(view->model()->headerData(row, Qt::Vertical).toString(), address);
        for (int column : {0, 9, 31})
            QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), QString::number(column));
        // Each grid has its caption above it.
        bool captioned = false;
        // A grid counts as captioned only if some label both shows its accessible name and has the
        // grid as its buddy.
        for (QLabel* label : f.dialog->findChildren<QLabel*>())
            captioned = captioned || (label->text() == view->accessibleName() && label->buddy() == view);
        QVERIFY(captioned);
    }

    void all32ColumnsAndTheAddressesAreReadable() {
        Fixture f({});
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        for (UsageGrid grid : {UsageGrid::Send, UsageGrid::Receive}) {
            QTableView* view = f.grid(grid);
            QHeaderView* columns = view->horizontalHeader();
            // Once shown, the last of the 32 columns ends within the viewport, a column is wide
            // enough for 31, and the row header fits a four-digit address and a line of text.
            QVERIFY(columns->sectionViewportPosition(31) + columns->sectionSize(31) <=
                    view->viewport()->width());
            QVERIFY(columns->sectionSize(0) >=
                    columns->fontMetrics().horizontalAdvance(QStringLiteral("31")));
            QVERIFY(view->verticalHeader()->width() >=
                    view->verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
            QVERIFY(view->verticalHeader()->sectionSize(0) >= view->verticalHeader()->fontMetrics().height());
        }
    }

    void checkedCommandsColourTheirBytes_data() {
        QTest::addColumn<std::vector<Mapping>>("commands");
        QTest::addColumn<UsageGrid>("grid");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QColor>("colour");
        // 3000 with 10 bytes covers indices 0 to 9 and 3005 with 10 covers 5 to 14, so 0 to 4 and
        // 10 to 14 are used once and green, 5 to 9 twice and red, and from 15 on white.
        const std::vector<Mapping> overlap{{3000, 10, 0, 0}, {3005, 10, 0, 0}};
        QTest::newRow("overlap, first only") << overlap << UsageGrid::Send << 0 << 4 << green;
        QTest::newRow("overlap, shared") << overlap << UsageGrid::Send << 5 << 9 << red;
        QTest::newRow("overlap, second only") << overlap << UsageGrid::Send << 10 << 14 << green;
        QTest::newRow("overlap, past both") << overlap << UsageGrid::Send << 15 << 200 << white;
        const std::vector<Mapping> belowSend{{2990, 5, 0, 0}};
        QTest::newRow("send below its memory") << belowSend << UsageGrid::Send << 3000 << 3004 << yellow;
        QTest::newRow("send below, before 3000") << belowSend << UsageGrid::Send << 0 << 2999 << white;
        // A receive range at 2990 of 20 bytes spans indices 2990 to 3009; the rows expect the
        // first ten green, the next ten yellow and what follows white.
        const std::vector<Mapping> receiveEnd{{3000, 0, 2990, 20}};
        QTest::newRow("receive end, inside") << receiveEnd << UsageGrid::Receive << 2990 << 2999 << green;
        QTest::newRow("receive end, past") << receiveEnd << UsageGrid::Receive << 3000 << 3009 << yellow;
        QTest::newRow("receive end, after") << receiveEnd << UsageGrid::Receive << 3010 << 3100 << white;
    }

    void checkedCommandsColourTheirBytes() {
        QFETCH(std::vector<Mapping>, commands);
        QFETCH(UsageGrid, grid);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QColor, colour);
        std::vector<std::pair<std::size_t, Mapping>> onChannel1;
        for (const Mapping& mapping : commands)
            onChannel1.emplace_back(0, mapping);
        Fixture f(onChannel1);
        // Checking the channel checks its commands, as the next line confirms, so the colours come
        // from every mapping in the row.
        f.clickCheckBox("Channel1");
        QVERIFY(f.isChecked("Command ID33"));
        QCOMPARE(firstOtherColour(f, grid, first, last, colour), -1);
    }

    void theViewPaintsTheCellColoursAndNamesTheirState() {
        Fixture f({{0, {3000, 10, 0, 0}}, {0, {3005, 10, 0, 0}}});
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        f.clickCheckBox("Channel1");
        QTableView* view = f.grid(UsageGrid::Send);
        const QImage picture = view->viewport()->grab().toImage();
        for (const auto& [index, colour] : {std::pair{2, green}, {7, red}, {20, white}}) {
            const QPoint centre = view->visualRect(f.cell(UsageGrid::Send, index)).center();
            // The grab is in device pixels, so the cell centre is scaled by devicePixelRatio
            // before the pixel is read.
            QCOMPARE(picture.pixelColor(centre * picture.devicePixelRatio()), colour);
        }
        // The text is the address, 3000 plus send index 7, then the state word; receive index 40
        // reads 0040 because the receive grid starts at 0 with four digits.
        QCOMPARE(f.cell(UsageGrid::Send, 7).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("3007 Conflict"));
        QCOMPARE(f.cell(UsageGrid::Send, 2).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("3002 Valid"));
        QCOMPARE(f.cell(UsageGrid::Receive, 40).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("0040 Unused"));
    }

    // Each check box or label click must emit exactly one dataChanged per grid model, not one per
    // cell.
    void aClickRefreshesEachGridInOneNotification() {
        Fixture f({{0, {3000, 10, 0, 10}}});
        QSignalSpy send(f.grid(UsageGrid::Send)->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy receive(f.grid(UsageGrid::Receive)->model(), &QAbstractItemModel::dataChanged);
        f.clickCheckBox("Channel1");
        QCOMPARE(send.count(), 1);
        QCOMPARE(receive.count(), 1);
        f.clickLabel("Command ID33");
        QCOMPARE(send.count(), 2);
        QCOMPARE(receive.count(), 2);
    }

    void uncheckingAChannelClearsItsCommandsAndTheirBytes() {
        // Channel 1 sends 3000 to 3003 and receives 0 to 3; channel 2 sends 3002 to 3005 and
        // receives 2 to 5; with both checked, bytes 2 and 3 are red.
        Fixture f({{0, {3000, 4, 0, 4}}, {1, {3002, 4, 2, 4}}});
        f.clickCheckBox("Channel1");
        f.clickCheckBox("Channel2");
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 2, 3, red), -1);
        QVERIFY(f.isChecked("Command ID33"));

        // Unchecking channel 1 unchecks its node and command down the tree and leaves ID34
        // checked, so 0 and 1 turn white and 2 to 5 green in both grids.
        f.clickCheckBox("Channel1");
        QVERIFY(!f.isChecked("Channel1"));
        QVERIFY(!f.isChecked("Node(0)"));
        QVERIFY(!f.isChecked("Command ID33"));
        QVERIFY(f.isChecked("Command ID34"));
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 0, 1, white), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 2, 5, green), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 0, 1, white), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 2, 5, green), -1);
        // The clicked item is the selected one.
        QCOMPARE(f.tree()->selectionModel()->selectedIndexes(), QModelIndexList{f.item("Channel1")});
    }

    void clickingACommandHighlightsItsBytesUntilAnotherClick() {
        // ID33 uses send 0 to 3 and receive 0 to 3, ID34 send 2 to 5 and receive 10 to 11. A label
        // click paints only that command's bytes blue, even over the red shared bytes 2 and 3,
        // while the rest keep their usual colours.
        Fixture f({{0, {3000, 4, 0, 4}}, {0, {3002, 4, 10, 2}}});
        f.clickCheckBox("Channel1");

        f.clickLabel("Command ID33");
        QVERIFY(f.isChecked("Command ID33")); // a label click leaves the check box alone
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 0, 3, blue), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 0, 3, blue), -1);
        QCOMPARE(f.cell(UsageGrid::Send, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("3000 Selected"));
        QCOMPARE(f.tree()->selectionModel()->selectedIndexes(), QModelIndexList{f.item("Command ID33")});

        f.clickLabel("Command ID34");
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 0, 1, green), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 2, 5, blue), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 0, 3, green), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 10, 11, blue), -1);

        // A click below the last item restores the colours and leaves nothing selected.
        const QPoint below(20, f.tree()->viewport()->height() - 5);
        QVERIFY(!f.tree()->indexAt(below).isValid());
        QTest::mouseClick(f.tree()->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 2, 3, red), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 4, 5, green), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 10, 11, green), -1);
        QVERIFY(f.tree()->selectionModel()->selectedIndexes().isEmpty());
    }

    void aCheckBoxClickDropsTheHighlight() {
        Fixture f({{0, {3000, 4, 0, 4}}, {1, {3010, 4, 10, 4}}});
        f.clickCheckBox("Channel1");
        f.clickLabel("Command ID33");
        QCOMPARE(f.colour(UsageGrid::Send, 0), blue);
        // Checking another channel both recolours and clears the highlighted command, so ID33's
        // send bytes 0 to 3 go back to green.
        f.clickCheckBox("Channel2");
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 0, 3, green), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 10, 13, green), -1);
        QCOMPARE(f.dialog->detection().highlightedCommand(), nullptr);
    }

    void theOverlapsAreListedAndAClickShowsBothCommands() {
        // Channels 1 and 2 both send from 3000 with 7 bytes, 3000 to 3006, while channel 3 sends
        // 3020 and 3021, so exactly one pair overlaps.
        Fixture f({{0, {3000, 7, 0, 4}}, {1, {3000, 7, 100, 4}}, {2, {3020, 2, 200, 2}}});
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        auto* list = f.dialog->findChild<QListWidget*>(QStringLiteral("Overlapping pairs"));
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->accessibleName(), QStringLiteral("Overlapping pairs"));
        // Under the grids, and each pair in the words of `korvanctl check`.
        QVERIFY(list->mapTo(f.dialog.get(), QPoint()).y() >
                f.grid(UsageGrid::Receive)->mapTo(f.dialog.get(), QPoint()).y());
        QCOMPARE(list->count(), 1);
        QCOMPARE(
            list->item(0)->text(),
            QStringLiteral("send memory 3000-3006 of Channel1 Node(0) Command ID33 overlaps 3000-3006 of "
                           "Channel2 Node(0) Command ID34"));

        // Nothing is checked here, yet clicking the pair selects both commands and paints their
        // bytes blue, while channel 3's receive bytes 200 and 201 stay white.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        const QModelIndexList selected = f.tree()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 2);
        QVERIFY(selected.contains(f.item("Command ID33")));
        QVERIFY(selected.contains(f.item("Command ID34")));
        QCOMPARE(firstOtherColour(f, UsageGrid::Send, 0, 6, blue), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 0, 3, blue), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 100, 103, blue), -1);
        QCOMPARE(firstOtherColour(f, UsageGrid::Receive, 200, 201, white), -1);

        if (const QString folder = qEnvironmentVariable("KORVAN_SHOTS"); !folder.isEmpty())
            QVERIFY(f.dialog->grab().save(folder + QStringLiteral("/conflict-pairs.png")));
    }

    void withoutOverlapsTheDialogSaysSo() {
        Fixture f({{0, {3000, 4, 0, 4}}});
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        // With a single command nothing overlaps, so the list stays hidden and only the caption
        // speaks.
        QVERIFY(!f.dialog->findChild<QListWidget*>(QStringLiteral("Overlapping pairs"))->isVisible());
        QCOMPARE(f.dialog->findChild<QLabel*>(QStringLiteral("Overlaps caption"))->text(),
                 QStringLiteral("No memory ranges overlap."));
    }

    void theLegendNamesEveryColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("unused") << QStringLiteral("Unused") << white;
        QTest::newRow("valid") << QStringLiteral("Valid") << green;
        QTest::newRow("conflict") << QStringLiteral("Conflict") << red;
        QTest::newRow("exceeded") << QStringLiteral("Exceeded") << yellow;
        // The Selected text keeps a trailing space, while the widgets' object names are built from
        // the trimmed text.
        QTest::newRow("selected") << QStringLiteral("Selected ") << blue;
    }

    void theLegendNamesEveryColour() {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        Fixture f({});
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        auto* label = f.dialog->findChild<QLabel*>(QStringLiteral("legend text ") + text.trimmed());
        auto* box = f.dialog->findChild<QLabel*>(QStringLiteral("legend box ") + text.trimmed());
        QVERIFY(label && box);
        QCOMPARE(label->text(), text);
        QVERIFY(label->isVisible() && box->isVisible());
        // The box sits just left of its text.
        QVERIFY(box->geometry().right() < label->geometry().left());
        // The colour is read from the box's painted centre, not from a model value.
        const QImage picture = box->grab().toImage();
        QCOMPARE(picture.pixelColor(picture.rect().center()), colour);
    }
};

QTEST_MAIN(ConflictDialogTest)
#include "conflict_dialog_test.moc"
