// The Register Map pane in the main window, on the Vela-3H-TCP template (command 3 on
// Channel1's node 0, its 24 reply bytes from memory 0): the two views, how they follow edits
// and undo, the filter, the sort, the way to the command in the tree, and Export; and the
// Info pane's poll budget under a selected channel.
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapModel.h"
#include "mapping/RegisterMapPane.h"
#include "model/CHartbus.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"
#include "project/ParameterGridModel.h"
#include "project/ParameterGridView.h"
#include "project/ProjectTreeModel.h"
#include "project/ProjectTreePane.h"
#include "shell/WindowFixture.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <filesystem>

using namespace korvan;
using namespace korvan::gui;

namespace {

constexpr int memoryColumn = 6;
constexpr int fieldColumn = 4;

struct Window {
    Window() : fixture(GatewayModel::Vela3hTcp) {
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QVERIFY(!fixture.window->registerMapDock()->isVisible());
        fixture.window->registerMapAction()->trigger();
        QVERIFY(fixture.window->registerMapDock()->isVisible());
    }

    RegisterMapPane& pane() const { return *fixture.window->registerMapPane(); }
    ProjectTreePane& tree() const { return *fixture.window->treePane(); }
    ParameterGridView& grid() const { return *fixture.window->gridView(); }
    QAbstractItemModel& shownValues() const { return *pane().valuesView()->model(); }
    QString cell(const QAbstractItemModel& model, int row, int column) const {
        return model.index(row, column).data().toString();
    }
    // The map's Memory column as shown, top to bottom.
    QStringList memoryColumnShown() const {
        QStringList cells;
        for (int row = 0; row < shownValues().rowCount(); ++row)
            cells.push_back(cell(shownValues(), row, memoryColumn));
        return cells;
    }

    void selectInTree(const QString& label) const {
        const QModelIndex index = tree().model()->findLabel(label);
        QVERIFY(index.isValid());
        tree().treeView()->setCurrentIndex(index);
    }
    // Types a value into the grid row as the keyboard does.
    void typeInGrid(int row, const QString& text) const {
        QTableView& table = *grid().table();
        table.setFocus();
        table.setCurrentIndex(grid().gridModel()->index(row, ParameterGridModel::ValueColumn));
        QTest::keyClick(&table, Qt::Key_F2);
        QTest::keyClick(grid().editBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(grid().editBox(), text);
        QTest::keyClick(grid().editBox(), Qt::Key_Return);
    }

    test::WindowFixture fixture;
};

} // namespace

class RegisterMapPaneTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheMapAndFollowsAnEditAndItsUndo() {
        Window w;
        const RegisterMap map = buildRegisterMap(w.fixture.core().product);
        QCOMPARE(map.values.size(), std::size_t{9});
        QTRY_COMPARE(w.pane().valuesModel()->rowCount(), 9);
        QCOMPARE(w.pane().registersModel()->rowCount(), static_cast<int>(map.registers.size()));
        QCOMPARE(w.pane().tabs()->tabText(0), QStringLiteral("Values"));
        QCOMPARE(w.pane().tabs()->tabText(1), QStringLiteral("Registers"));
        const QAbstractItemModel& values = w.shownValues();
        QCOMPARE(values.headerData(13, Qt::Horizontal).toString(), QStringLiteral("PLC Address"));
        QCOMPARE(w.cell(values, 0, 13), QStringLiteral("40001 (30001)"));
        QCOMPARE(values.headerData(14, Qt::Horizontal).toString(), QStringLiteral("Worst age"));
        QCOMPARE(w.cell(values, 0, 14), QStringLiteral("1537 ms"));
        // The template's floats at 5 and 15 straddle registers: both rows are marked.
        QCOMPARE(w.pane().warningList()->model()->rowCount(), 2);
        QCOMPARE(w.cell(values, 2, fieldColumn), QStringLiteral("Primary Variable"));
        QVERIFY(w.pane().valuesModel()->hasWarning(2));
        QVERIFY(!w.pane().valuesModel()->hasWarning(0));
        QVERIFY(values.index(2, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("odd memory address 5")));
        QVERIFY(values.index(2, 0).data(Qt::BackgroundRole).isValid());

        // The receive data moved to memory 1: every value moves, the warnings with them.
        w.selectInTree(QStringLiteral("Command ID3"));
        w.typeInGrid(static_cast<int>(command_item::ReceiveMemoryStart), QStringLiteral("1"));
        QCOMPARE(
            w.grid()
                .gridModel()
                ->index(static_cast<int>(command_item::ReceiveMemoryStart), ParameterGridModel::ValueColumn)
                .data()
                .toString(),
            QStringLiteral("1"));
        QTRY_COMPARE(w.cell(values, 0, memoryColumn), QStringLiteral("1"));
        QVERIFY(w.pane().valuesModel()->hasWarning(0));
        QCOMPARE(w.pane().warningList()->model()->rowCount(), 3);

        w.fixture.actions().undo->trigger();
        QTRY_COMPARE(w.cell(values, 0, memoryColumn), QStringLiteral("0"));
        QCOMPARE(w.pane().warningList()->model()->rowCount(), 2);
    }

    // Many changes in one turn of the event loop cost one rebuild; a hidden pane, or one held
    // while a transfer rewrites the project, rebuilds when it is shown or released.
    void rebuildsOncePerTurnAndOnlyWhenItMayReadTheProject() {
        Window w;
        QTRY_COMPARE(w.pane().valuesModel()->rowCount(), 9);
        QSignalSpy resets(w.pane().valuesModel(), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 3; ++i)
            w.pane().scheduleRebuild();
        QTRY_COMPARE(resets.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 1);

        w.pane().hold(true);
        w.pane().scheduleRebuild();
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 1);
        w.pane().hold(false);
        QTRY_COMPARE(resets.count(), 2);

        w.fixture.window->registerMapAction()->trigger();
        QVERIFY(!w.fixture.window->registerMapDock()->isVisible());
        w.pane().scheduleRebuild();
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 2);
        w.fixture.window->registerMapAction()->trigger();
        QTRY_COMPARE(resets.count(), 3);
    }

    void filtersAndSortsLikeTheCore() {
        Window w;
        QTRY_COMPARE(w.pane().valuesModel()->rowCount(), 9);
        QTest::keyClicks(w.pane().filterEdit(), QStringLiteral("UNIT CODE"));
        // The four units codes; the floats name their unit code in the Unit column too.
        QCOMPARE(w.shownValues().rowCount(), 8);
        w.pane().filterEdit()->clear();
        QTest::keyClicks(w.pane().filterEdit(), QStringLiteral("quaternary"));
        QCOMPARE(w.shownValues().rowCount(), 2);
        w.pane().filterEdit()->clear();
        QCOMPARE(w.shownValues().rowCount(), 9);

        // A click on "Memory" sorts by the number, a second click the other way.
        QHeaderView* header = w.pane().valuesView()->horizontalHeader();
        const QPoint memoryHeader(header->sectionViewportPosition(memoryColumn) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, memoryHeader);
        QCOMPARE(w.memoryColumnShown(), (QStringList{"0", "4", "5", "9", "10", "14", "15", "19", "20"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, memoryHeader);
        QCOMPARE(w.memoryColumnShown(), (QStringList{"20", "19", "15", "14", "10", "9", "5", "4", "0"}));
    }

    void aDoubleClickSelectsTheCommandInTheTree() {
        Window w;
        QTRY_COMPARE(w.pane().valuesModel()->rowCount(), 9);
        w.selectInTree(QStringLiteral("Channel2"));
        QTableView* view = w.pane().valuesView();
        const QRect row = view->visualRect(view->model()->index(3, fieldColumn));
        // As a mouse sends it: a click, then the second press as a double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(w.tree().treeView()->currentIndex().data().toString(), QStringLiteral("Command ID3"));
        const auto& selected = w.fixture.core().tree.selection();
        QVERIFY(selected.has_value());
        QCOMPARE(selected->kind, TreeItemKind::Command);
        QCOMPARE(selected->command,
                 w.fixture.core().product.channel(0)->currentNodes().front()->commandAt(0));
    }

    void exportWritesTheShownViewOrSaysWhyNot() {
        Window w;
        QTRY_COMPARE(w.pane().valuesModel()->rowCount(), 9);
        const std::string csv = w.fixture.folder.file("map.csv");
        w.fixture.prompt().chooseNext(csv);
        QTest::mouseClick(w.pane().exportButton(), Qt::LeftButton);
        const std::string text = test::readFile(csv);
        QVERIFY(text.rfind(
                    "Channel,Node,Command,Name,Field,Bytes,Memory,Length,Register,Registers,Type,Order,Unit,"
                    "PLC Address,Worst age\r\n",
                    0) == 0);
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 10);

        // The registers tab exports the raw view.
        w.pane().tabs()->setCurrentIndex(1);
        const std::string json = w.fixture.folder.file("registers.json");
        w.fixture.prompt().chooseNext(json);
        QTest::mouseClick(w.pane().exportButton(), Qt::LeftButton);
        QVERIFY(test::readFile(json).find("\"Register\": 0, \"Memory\": \"0-1\"") != std::string::npos);

        // A folder where the file should go: said through the prompt, and the folder kept.
        const std::string folder = w.fixture.folder.file("taken.csv");
        std::filesystem::create_directory(folder);
        w.fixture.prompt().chooseNext(folder);
        const std::size_t shownBefore = w.fixture.prompt().shown.size();
        QTest::mouseClick(w.pane().exportButton(), Qt::LeftButton);
        QCOMPARE(w.fixture.prompt().shown.size(), shownBefore + 1);
        QVERIFY(w.fixture.prompt().shown.back().rfind(
                    "Register map export failed, reason: \"" + folder + "\": ", 0) == 0);
        QVERIFY(std::filesystem::is_directory(folder));
    }

    void theInfoPaneShowsTheSelectedChannelsBudget() {
        Window w;
        QPlainTextEdit* info = w.fixture.window->infoPane();
        w.selectInTree(QStringLiteral("Channel1"));
        QTRY_VERIFY(info->toPlainText().contains(QStringLiteral("Poll budget of Channel1 (Point-to-Point)")));
        QVERIFY(info->toPlainText().contains(QStringLiteral("Worst cycle: 1537 ms")));
        QVERIFY(info->toPlainText().contains(QStringLiteral("! Delay Between Polls 256 ms is shorter")));
        // The budget follows an edit of the channel's delay.
        w.typeInGrid(static_cast<int>(channel_item::DelayBetweenPolls), QStringLiteral("1000"));
        QTRY_VERIFY(info->toPlainText().contains(QStringLiteral("Best cycle: 1000 ms")));
        QVERIFY(!info->toPlainText().contains(QStringLiteral("! Delay Between Polls")));
        // Not under a node.
        w.selectInTree(QStringLiteral("Node(0)"));
        QTRY_VERIFY(!info->toPlainText().contains(QStringLiteral("Poll budget")));
    }
};

QTEST_MAIN(RegisterMapPaneTest)
#include "register_map_pane_test.moc"
