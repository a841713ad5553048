/*
 * Drives the Advanced Configuration dialog (dlgSet) with real mouse and key events through QTest,
 * over an AdvancedConfiguration that an AdvancedSelectionTable backs. DialogFixture builds the
 * configuration for one command number, opens it and shows the dialog without modality. Its
 * helpers read two models: the grid model, which holds the selected segments with their memory
 * address, register and byte-swap columns, and the tree model, which holds the fields still free
 * to add. The tests cover the first proposal, address checks and the register conversion, swap
 * choices, adding and removing rows, the MaxSelected limit and fields past byte 63. The last test
 * uses ProjectViewsFixture and ModalDriver to check what the project grid stores on the command.
 */
#include "ModalDriver.h"
#include "ProjectViewsFixture.h"
#include "hart/AdvancedConfiguration.h"
#include "hart/AdvancedConversion.h"
#include "hart/AdvancedSelectionTable.h"
#include "hart/HartCommandCatalogue.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"
#include "tools/SelectionRowsModel.h"
#include "tools/dlgSet.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace korvan;

namespace {

using Column = gui::SelectionRowsModel::Column;

// A double click as the window system sends it: press and release, then the double click.
void doubleClick(QAbstractItemView* view, const QModelIndex& index) {
    // All three events go to the viewport at the centre of the item's visual rectangle, so the
    // item must be scrolled into view first. That is why fieldsBeyondByte63AreGreyedAndSayWhy
    // calls scrollTo before it double-clicks a low tree item.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

// The dialog over command `number`'s configuration, opened with the receive length given and
// shown.
struct DialogFixture {
    // The configuration is built from members declared above it, so prompt and table already exist
    // when it receives them. A receive length of 0 is the default;
    // convertedFromBasicTakesTheReceivedBytes passes 7.
    explicit DialogFixture(int number, int receiveLength = 0) : configuration(table, number, prompt) {
        configuration.open(receiveLength, false);
        dialog = std::make_unique<gui::dlgSet>(configuration);
        dialog->show();
        // Making the dialog the active window lets focus reach its editors; typeAddress checks
        // hasFocus and would fail without it.
        QApplication::setActiveWindow(dialog.get());
    }

    // Both getters ask the views each time, so callers see the models as they are after the dialog
    // rebuilds them.
    QAbstractItemModel* rows() const { return dialog->grid()->model(); }
    QAbstractItemModel* tree() const { return dialog->tree()->model(); }
    QString cell(int row, int column) const { return rows()->index(row, column).data().toString(); }
    // Gives one row's cells in column order, from BytesColumn up to ColumnCount.
    QStringList rowTexts(int row) const {
        QStringList texts;
        for (int column = 0; column < gui::SelectionRowsModel::ColumnCount; ++column)
            texts << cell(row, column);
        return texts;
    }
    QStringList column(int column) const {
        QStringList texts;
        for (int row = 0; row < rows()->rowCount(); ++row)
            texts << cell(row, column);
        return texts;
    }
    QStringList treeTexts() const {
        QStringList texts;
        for (int row = 0; row < tree()->rowCount(); ++row)
            texts << tree()->index(row, 0).data().toString();
        return texts;
    }
    // The background comes from BackgroundRole as a brush; the tests compare its colour with grey
    // to tell the swap cells that cannot be changed.
    QColor background(int row, int column) const {
        return rows()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    }
    QString description() const { return dialog->descriptionBox()->toPlainText(); }

    QPoint cellCentre(int row, int column) const {
        return dialog->grid()->visualRect(rows()->index(row, column)).center();
    }
    void clickCell(int row, int column) const {
        QTest::mouseClick(dialog->grid()->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    }
    void doubleClickCell(int row, int column) const {
        doubleClick(dialog->grid(), rows()->index(row, column));
    }
    QPoint treeCentre(int item) const { return dialog->tree()->visualRect(tree()->index(item, 0)).center(); }
    void doubleClickTree(int item) const { doubleClick(dialog->tree(), tree()->index(item, 0)); }

    // Clicks the address cell, types over the selected text and presses Enter.
    bool typeAddress(int row, const QString& text) const {
        // The click has to open the number box focused, with all of its text selected, so the
        // typed digits replace the old value instead of being appended to it. The method returns
        // true only when Enter then closes the box and leaves the dialog open.
        clickCell(row, Column::MemoryAddressColumn);
        QLineEdit* box = dialog->numberBox();
        if (!box->isVisible() || !box->hasFocus() || box->selectedText() != box->text())
            return false;
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        return !box->isVisible() && dialog->isVisible();
    }

    bool pickSwap(int row, const QString& text) const {
        // The popup gets up to 2 s to appear and must open with no entry current, so that choosing
        // an entry counts as a real change. The entry is then found by its text and committed with
        // Return, and the method waits up to 2 s for the list to hide.
        clickCell(row, Column::ByteSwapColumn);
        QComboBox* list = dialog->swapList();
        if (!QTest::qWaitFor([&] { return list->view()->isVisible(); }, 2000) || list->currentIndex() != -1)
            return false;
        QAbstractItemView* view = list->view();
        view->setCurrentIndex(list->model()->index(list->findText(text), 0));
        QTest::keyClick(view, Qt::Key_Return);
        return QTest::qWaitFor([&] { return !list->isVisible(); }, 2000);
    }

    // The members are declared in this order so that prompt and table are built before
    // configuration. The dialog is declared last, so it is destroyed first and never outlives the
    // configuration it shows.
    test::ScriptedPrompt prompt;
    AdvancedSelectionTable table;
    AdvancedConfiguration configuration;
    std::unique_ptr<gui::dlgSet> dialog;
};

// Scans command numbers 0 to 254 in the catalogue and returns the first one with more fields than
// count. It returns -1 when there is none, which noMoreThan26Segments checks before it uses the
// number.
int commandWithMoreFieldsThan(int count) {
    for (int number = 0; number < 255; ++number)
        if (HartCommandCatalogue::instance().fieldCount(number) > count)
            return number;
    return -1;
}

// The background of swap cells that the dialog greys out and never opens: the status entry and
// fields such as the unit code.
const QColor grey(200, 200, 200);

} // namespace

class AdvancedConfigurationDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // For command 3 the dialog proposes five rows, each at address 0 with "Register swap". The
    // tree holds five free items, "Command Status" first and then labels starting "Byte". Until
    // something is edited, the description box shows the fixed Hint.
    void command3ProposesItsFourByteFields() {
        DialogFixture fixture(3);
        QCOMPARE(fixture.dialog->windowTitle(), QStringLiteral("Advanced Configuration"));
        QCOMPARE(fixture.dialog->isModal(), false); // modal only when the grid runs it
        const QStringList headers{"Bytes", "Memory Address", "Starting Address", "Byte swap"};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(fixture.rows()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        QCOMPARE(fixture.rows()->rowCount(), 5);
        QCOMPARE(fixture.column(Column::ByteSwapColumn), QStringList(5, QStringLiteral("Register swap")));
        QCOMPARE(fixture.column(Column::MemoryAddressColumn), QStringList(5, QStringLiteral("0")));
        QCOMPARE(fixture.column(Column::StartingAddressColumn), QStringList(5, QStringLiteral("0")));
        QCOMPARE(fixture.treeTexts().size(), 5);
        QCOMPARE(fixture.treeTexts().first(), QStringLiteral("Command Status"));
        for (const QString& text : fixture.treeTexts().mid(1))
            QVERIFY2(text.startsWith(QStringLiteral("Byte")), qPrintable(text));
        QCOMPARE(fixture.description().toStdString(), std::string(AdvancedConfiguration::Hint));
    }

    // The register is the address halved and rounded down: 1599 gives 799 and 100 gives 50. An
    // address of 1600 is past the last one, so the prompt says "Data out of range" and the cell
    // falls back to 0. Text with no digits reads as 0 and shows no message.
    void addressesAreCheckedAndShownAsRegisters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("modbusRegister");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("last address") << "1599"
                                      << "1599"
                                      << "799" << QStringList{};
        QTest::newRow("even") << "100"
                              << "100"
                              << "50" << QStringList{};
        QTest::newRow("beyond") << "1600"
                                << "0"
                                << "0" << QStringList{"Data out of range"};
        QTest::newRow("no digits reads as 0") << "x"
                                              << "0"
                                              << "0" << QStringList{};
    }

    void addressesAreCheckedAndShownAsRegisters() {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        QFETCH(QString, modbusRegister);
        QFETCH(QStringList, messages);
        DialogFixture fixture(3);
        QVERIFY(fixture.typeAddress(1, typed));
        QCOMPARE(fixture.cell(1, Column::MemoryAddressColumn), address);
        QCOMPARE(fixture.cell(1, Column::StartingAddressColumn), modbusRegister);
        QStringList shown;
        for (const std::string& text : fixture.prompt.shown)
            shown << QString::fromStdString(text);
        QCOMPARE(shown, messages);
        // After an edit, the description box must show the configuration's own description of the
        // row, which is no longer the Hint.
        QCOMPARE(fixture.description(), QString::fromStdString(fixture.configuration.description()));
        QVERIFY(fixture.description().toStdString() != AdvancedConfiguration::Hint);
    }

    // No Enter is pressed here. Moving focus to the tree commits "42", which gives register 21,
    // and closes the box. QTRY_COMPARE allows for the commit running after the focus change has
    // been processed.
    void addressCommitsWhenTheFocusLeaves() {
        DialogFixture fixture(3);
        fixture.clickCell(0, Column::MemoryAddressColumn);
        QTest::keyClicks(fixture.dialog->numberBox(), QStringLiteral("42"));
        fixture.dialog->tree()->setFocus();
        QTRY_COMPARE(fixture.cell(0, Column::MemoryAddressColumn), QStringLiteral("42"));
        QCOMPARE(fixture.cell(0, Column::StartingAddressColumn), QStringLiteral("21"));
        QVERIFY(!fixture.dialog->numberBox()->isVisible());
    }

    void swapIsChosenForFourByteFieldsOnly() {
        DialogFixture fixture(3);
        // Choosing "no swap" and then "Register swap" again shows that the list both changes the
        // cell and restores it.
        QVERIFY(fixture.pickSwap(0, QStringLiteral("no swap")));
        QCOMPARE(fixture.cell(0, Column::ByteSwapColumn), QStringLiteral("no swap"));
        QVERIFY(fixture.pickSwap(0, QStringLiteral("Register swap")));
        QCOMPARE(fixture.cell(0, Column::ByteSwapColumn), QStringLiteral("Register swap"));

        // The status entry's swap cell is grey and never opens.
        fixture.doubleClickTree(0);
        QCOMPARE(fixture.cell(0, Column::BytesColumn), QStringLiteral("Command Status"));
        QCOMPARE(fixture.cell(0, Column::ByteSwapColumn), QStringLiteral("no swap"));
        QCOMPARE(fixture.background(0, Column::ByteSwapColumn), grey);
        fixture.clickCell(0, Column::ByteSwapColumn);
        QVERIFY(!fixture.dialog->swapList()->isVisible());
        QCOMPARE(fixture.description(), QStringLiteral("Communication Status And Response Code "));
    }

    // The address typed into row 2 shows that adding a row rebuilds the grid: all six rows are
    // back at address 0. The added item leaves the tree, and the same holds for the menu path
    // below.
    void addingFromTheTreeRebuildsTheGrid() {
        DialogFixture fixture(3);
        QVERIFY(fixture.typeAddress(2, QStringLiteral("200")));
        const QString unit = fixture.treeTexts().at(1);
        fixture.doubleClickTree(1);
        QCOMPARE(fixture.rows()->rowCount(), 6);
        QVERIFY(!fixture.treeTexts().contains(unit));
        // Every row starts again at address 0; the added unit code has a grey "no swap".
        QCOMPARE(fixture.column(Column::MemoryAddressColumn), QStringList(6, QStringLiteral("0")));
        // mid(4) removes the four-character "Byte" prefix, so the tree label matches the text the
        // grid shows in its Bytes column.
        const int added = static_cast<int>(fixture.column(Column::BytesColumn).indexOf(unit.mid(4)));
        QVERIFY(added >= 0);
        QCOMPARE(fixture.cell(added, Column::ByteSwapColumn), QStringLiteral("no swap"));
        QCOMPARE(fixture.background(added, Column::ByteSwapColumn), grey);

        // The tree's context menu adds the item under the mouse; "Delete bytes" is greyed.
        const QPoint at = fixture.treeCentre(0);
        // The context menu is opened by sending a mouse QContextMenuEvent to the tree's viewport
        // at the centre of item 0. The global position is mapped from the same point.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                fixture.dialog->tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(fixture.dialog->tree()->viewport(), &event);
        QMenu* menu = fixture.dialog->treeMenu();
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction*> entries = menu->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0]->text(), QStringLiteral("Add byte"));
        QVERIFY(entries[1]->isSeparator());
        QCOMPARE(entries[2]->text(), QStringLiteral("Delete bytes"));
        QVERIFY(!entries[2]->isEnabled());
        // "Add byte" acts on tree item 0, which is still "Command Status", so the grid grows to 7
        // rows with the status on top.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries[0]).center());
        QCOMPARE(fixture.rows()->rowCount(), 7);
        QCOMPARE(fixture.cell(0, Column::BytesColumn), QStringLiteral("Command Status"));
    }

    void removingMovesTheRowsUp() {
        DialogFixture fixture(3);
        const QStringList bytes = fixture.column(Column::BytesColumn);
        // A double click on a Bytes cell removes that row. The rows below move up, and the removed
        // field goes back to the end of the tree as "Byte" plus its text.
        fixture.doubleClickCell(0, Column::BytesColumn);
        QCOMPARE(fixture.column(Column::BytesColumn), bytes.mid(1));
        QCOMPARE(fixture.treeTexts().last(), QStringLiteral("Byte") + bytes[0]);

        // A double click in the address column removes nothing; Delete there neither.
        fixture.doubleClickCell(0, Column::MemoryAddressColumn);
        QCOMPARE(fixture.rows()->rowCount(), 4);
        fixture.dialog->grid()->setFocus();
        fixture.dialog->grid()->setCurrentIndex(fixture.rows()->index(0, Column::MemoryAddressColumn));
        QTest::keyClick(fixture.dialog->grid(), Qt::Key_Delete);
        QCOMPARE(fixture.rows()->rowCount(), 4);
        // After the first removal the grid holds bytes[1] to bytes[4]. Delete in the Starting
        // Address column of row 1 removes bytes[2], which leaves bytes[1], bytes[3] and bytes[4].
        // The Memory Address column ignores both the double click and Delete.
        fixture.dialog->grid()->setCurrentIndex(fixture.rows()->index(1, Column::StartingAddressColumn));
        QTest::keyClick(fixture.dialog->grid(), Qt::Key_Delete);
        QCOMPARE(fixture.column(Column::BytesColumn), (QStringList{bytes[1], bytes[3], bytes[4]}));
        QCOMPARE(fixture.column(Column::ByteSwapColumn), QStringList(3, QStringLiteral("Register swap")));
    }

    void convertedFromBasicTakesTheReceivedBytes() {
        // Command 1 with 7 bytes received: the status, the unit code and the value.
        DialogFixture fixture(1, 7);
        // The three rows are the status, which has "no swap", a greyed swap cell on row 1, and
        // "Register swap" on row 2. The Starting Address column is laid out wider than the Memory
        // Address column.
        QCOMPARE(fixture.rows()->rowCount(), 3);
        QCOMPARE(fixture.rowTexts(0), (QStringList{"Command Status", "0", "0", "no swap"}));
        QCOMPARE(fixture.cell(2, Column::ByteSwapColumn), QStringLiteral("Register swap"));
        QCOMPARE(fixture.background(1, Column::ByteSwapColumn), grey);
        QVERIFY(fixture.dialog->grid()->columnWidth(Column::StartingAddressColumn) >
                fixture.dialog->grid()->columnWidth(Column::MemoryAddressColumn));
    }

    void noMoreThan26Segments() {
        // The command needs more fields than MaxSelected, so the tree still has an item to offer
        // when the grid is full.
        const int number = commandWithMoreFieldsThan(AdvancedSelectionTable::MaxSelected);
        QVERIFY(number >= 0);
        DialogFixture fixture(number);
        // Each double click on tree item 0 must add exactly one row, with no message, until the
        // grid holds MaxSelected rows.
        while (fixture.rows()->rowCount() < AdvancedSelectionTable::MaxSelected) {
            const int before = fixture.rows()->rowCount();
            fixture.doubleClickTree(0);
            QCOMPARE(fixture.rows()->rowCount(), before + 1);
        }
        QVERIFY(fixture.prompt.shown.empty());
        const QStringList tree = fixture.treeTexts();
        // One more attempt shows TooManySegmentsMessage once and leaves both the grid and the tree
        // exactly as they were.
        fixture.doubleClickTree(0);
        QCOMPARE(fixture.prompt.shown, std::vector<std::string>{std::string(TooManySegmentsMessage)});
        QCOMPARE(fixture.rows()->rowCount(), AdvancedSelectionTable::MaxSelected);
        QCOMPARE(fixture.treeTexts(), tree);
    }

    // Command 9's last slot status (byte 64) and its time stamp (65-68) cannot be segments.
    void fieldsBeyondByte63AreGreyedAndSayWhy() {
        DialogFixture fixture(9);
        QVERIFY(QTest::qWaitForWindowExposed(fixture.dialog.get()));
        const QStringList tree = fixture.treeTexts();
        const int lastSlotStatus = static_cast<int>(tree.indexOf(QStringLiteral("Byte64")));
        const int timeStamp = static_cast<int>(tree.indexOf(QStringLiteral("Byte65-68")));
        QVERIFY(lastSlotStatus >= 0 && timeStamp >= 0);
        // The reason is built from data() and size(), so the comparison does not rely on a
        // terminating null.
        const QString reason = QString::fromLatin1(BeyondSegmentOffsetReason.data(),
                                                   static_cast<qsizetype>(BeyondSegmentOffsetReason.size()));
        // Every tree item is checked: only the two fields past byte 63 are disabled and carry the
        // reason as a tooltip. All the others are enabled and have no tooltip.
        for (int item = 0; item < fixture.tree()->rowCount(); ++item) {
            const QModelIndex index = fixture.tree()->index(item, 0);
            const bool beyond = item == lastSlotStatus || item == timeStamp;
            QCOMPARE(index.flags().testFlag(Qt::ItemIsEnabled), !beyond);
            QCOMPARE(index.data(Qt::ToolTipRole).toString(), beyond ? reason : QString());
        }
        // A picture is saved only when KORVAN_SHOTS names a folder. The tree is scrolled to the
        // bottom first so the greyed items are in view.
        if (const QString folder = qEnvironmentVariable("KORVAN_SHOTS"); !folder.isEmpty()) {
            fixture.dialog->tree()->scrollToBottom();
            QVERIFY(fixture.dialog->grab().save(folder + QStringLiteral("/advanced-beyond-63.png")));
        }

        // Neither a double click nor the menu adds them.
        const int rows = fixture.rows()->rowCount();
        // doubleClick aims at the item's visual rectangle, so the item is scrolled into view
        // before the click.
        fixture.dialog->tree()->scrollTo(fixture.tree()->index(timeStamp, 0));
        fixture.doubleClickTree(timeStamp);
        QCOMPARE(fixture.rows()->rowCount(), rows);
        auto* menu = fixture.dialog->findChild<QMenu*>();
        QVERIFY(menu);
        // Invoking customContextMenuRequested directly opens the dialog's menu for the time-stamp
        // item. The menu's first action, which adds, must then be disabled.
        QMetaObject::invokeMethod(fixture.dialog->tree(), "customContextMenuRequested",
                                  Q_ARG(QPoint, fixture.treeCentre(timeStamp)));
        QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QVERIFY(!menu->actions().front()->isEnabled());
        menu->close();
        QCOMPARE(fixture.rows()->rowCount(), rows);
        QVERIFY(fixture.prompt.shown.empty());
    }

    void enterNeverClosesAndEscapeKeepsTheChanges() {
        DialogFixture fixture(3);
        QVERIFY(fixture.typeAddress(0, QStringLiteral("10")));
        // Return on the grid never closes the dialog.
        QTest::keyClick(fixture.dialog->grid(), Qt::Key_Return);
        QVERIFY(fixture.dialog->isVisible());
        fixture.clickCell(1, Column::MemoryAddressColumn);
        QTest::keyClicks(fixture.dialog->numberBox(), QStringLiteral("12"));
        // Closing while the box is open commits it.
        QTest::keyClick(fixture.dialog.get(), Qt::Key_Escape);
        QVERIFY(!fixture.dialog->isVisible());
        QCOMPARE(fixture.cell(0, Column::MemoryAddressColumn), QStringLiteral("10"));
        QCOMPARE(fixture.cell(1, Column::MemoryAddressColumn), QStringLiteral("12"));
    }

    // The advanced dialog is set on the project grid, which then runs it modally. Row 0's choice
    // is switched to "Advanced" for the command-3 node, and the ModalDriver callback is handed the
    // modal widget to edit.
    void theGridStoresWhatTheDialogChose() {
        test::ProjectViewsFixture views(GatewayModel::Vela3hTcp);
        COrlaNode* node = views.product().channel(0)->addNode();
        COrlaCommand* command = node->addHartCommand(views.product().registries(), 3);
        views.grid->setAdvancedDialog(gui::advancedConfigurationDialog(&views.window));
        QVERIFY(views.show());
        views.clickItem(views.item(QString::fromStdString(command->commandName())));
        QVERIFY(views.pickChoice(0, "Advanced"));

        QString shot;
        test::ModalDriver driver([&](QWidget* modal) {
            auto* dialog = qobject_cast<gui::dlgSet*>(modal);
            QVERIFY(dialog != nullptr);
            QVERIFY(dialog->isModal());
            QAbstractItemModel* rows = dialog->grid()->model();
            // Address 300 for the first row, no swap for the second, the status entry added.
            QTest::mouseClick(
                dialog->grid()->viewport(), Qt::LeftButton, {},
                dialog->grid()->visualRect(rows->index(0, Column::MemoryAddressColumn)).center());
            QTest::keyClicks(dialog->numberBox(), QStringLiteral("300"));
            QTest::keyClick(dialog->numberBox(), Qt::Key_Return);
            // Adding the status entry rebuilds the grid and resets every address to 0. The first
            // field moves to row 1, so "300" is typed again there.
            doubleClick(dialog->tree(), dialog->tree()->model()->index(0, 0));
            QTest::mouseClick(
                dialog->grid()->viewport(), Qt::LeftButton, {},
                dialog->grid()->visualRect(rows->index(1, Column::MemoryAddressColumn)).center());
            QTest::keyClicks(dialog->numberBox(), QStringLiteral("300"));
            QTest::keyClick(dialog->numberBox(), Qt::Key_Return);
            if (qEnvironmentVariableIsSet("KORVAN_SHOTS"))
                dialog->grab().save(QStringLiteral("/tmp/gwd-advanced.png"));
            dialog->close();
        });
        // Cell (6, 1) is clicked 10 pixels inside its right edge while the driver is in place. The
        // checks after it expect the dialog's edits to be stored on the command.
        const QRect cell = views.table()->visualRect(views.cell(6, 1));
        views.clickCell(6, 1, QPoint(cell.right() - 10, cell.center().y()));

        // Six segments: the five proposed fields plus the status. The status record stores offset
        // "63", length "2", address "0" and no swap. Record 1 keeps address "300", length "4" and
        // the swap. Record 0 also stores the enable count "6", and the project becomes dirty.
        QCOMPARE(command->segmentCount(), 6);
        const COrlaItem* status = command->segmentRecord(0);
        QVERIFY(status->segmentEnabled());
        QCOMPARE(status->segmentOffset(), std::string("63"));
        QCOMPARE(status->segmentLength(), std::string("2"));
        QCOMPARE(status->segmentAddress(), std::string("0"));
        QVERIFY(!status->segmentSwap());
        const COrlaItem* first = command->segmentRecord(1);
        QCOMPARE(first->segmentAddress(), std::string("300"));
        QCOMPARE(first->segmentLength(), std::string("4"));
        QVERIFY(first->segmentSwap());
        QCOMPARE(command->segmentRecord(0)->segmentEnableCount(), std::string("6"));
        QCOMPARE(views.session.session.state.projectDirty, 1);

        // Opened again, the stored selection comes back with its address.
        test::ModalDriver again([&](QWidget* modal) {
            auto* dialog = qobject_cast<gui::dlgSet*>(modal);
            QVERIFY(dialog != nullptr);
            QAbstractItemModel* rows = dialog->grid()->model();
            QCOMPARE(rows->rowCount(), 6);
            QCOMPARE(rows->index(0, Column::BytesColumn).data().toString(), QStringLiteral("Command Status"));
            QCOMPARE(rows->index(1, Column::MemoryAddressColumn).data().toString(), QStringLiteral("300"));
            QCOMPARE(rows->index(1, Column::StartingAddressColumn).data().toString(), QStringLiteral("150"));
            dialog->close();
        });
        views.clickCell(6, 1, QPoint(cell.right() - 10, cell.center().y()));
        QCOMPARE(command->segmentCount(), 6);
    }
};

QTEST_MAIN(AdvancedConfigurationDialogTest)
#include "advanced_configuration_dialog_test.moc"
