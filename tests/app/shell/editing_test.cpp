// Editing in the main window from the keyboard, and Edit's Undo and Redo: the grid's keys,
// the tree's keys, and the history shown in the tree, the grid and the menu.
#include "ModalDriver.h"
#include "WindowFixture.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CommandItems.h"
#include "projectfile/ProjectFile.h"
#include "model/CHartbus.h"
#include "model/COrlaItem.h"
#include "model/CProductTarn.h"
#include "project/ParameterGridModel.h"
#include "project/ParameterGridView.h"
#include "project/ProjectTreeModel.h"
#include "project/ProjectTreePane.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace korvan;
using namespace korvan::gui;

namespace {

constexpr int delayRow = static_cast<int>(channel_item::DelayBetweenPolls);
constexpr int repetitionsRow = static_cast<int>(channel_item::MaximumRepetitions);

struct Editing {
    Editing() : fixture(GatewayModel::Vela3hTcp) {
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    }

    ProjectTreePane& tree() const { return *fixture.window->treePane(); }
    ParameterGridView& grid() const { return *fixture.window->gridView(); }
    QTableView& table() const { return *grid().table(); }
    CHartbus& channel(std::size_t i) { return *fixture.core().product.channel(i); }

    void selectInTree(const QString& label) const {
        const QModelIndex index = tree().model()->findLabel(label);
        QVERIFY(index.isValid());
        tree().treeView()->setCurrentIndex(index);
        tree().treeView()->setFocus();
    }
    // The grid gets the focus with the row's value cell current.
    void focusRow(int row) const {
        table().setFocus();
        table().setCurrentIndex(grid().gridModel()->index(row, ParameterGridModel::ValueColumn));
    }
    [[nodiscard]] QString value(int row) const {
        return grid().gridModel()->index(row, ParameterGridModel::ValueColumn).data().toString();
    }
    [[nodiscard]] QString selectedLabel() const { return tree().treeView()->currentIndex().data().toString(); }

    test::WindowFixture fixture;
};

} // namespace

class EditingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theEditMenuUndoesAndRedoesAndNamesTheStep() {
        Editing e;
        const MainActions& a = e.fixture.actions();
        QCOMPARE(a.undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(a.redo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
        QVERIFY(!a.undo->isEnabled());
        QVERIFY(!a.redo->isEnabled());

        e.selectInTree(QStringLiteral("Channel2"));
        e.focusRow(delayRow);
        QTest::keyClick(&e.table(), Qt::Key_F2);
        QVERIFY(e.grid().editBox()->isVisible());
        QTest::keyClicks(e.grid().editBox(), QStringLiteral("9"));
        QTest::keyClick(e.grid().editBox(), Qt::Key_Backspace);
        e.grid().editBox()->setText(QString());
        QTest::keyClicks(e.grid().editBox(), QStringLiteral("700"));
        QTest::keyClick(e.grid().editBox(), Qt::Key_Return);
        QCOMPARE(e.value(delayRow), QStringLiteral("700"));
        QVERIFY(e.fixture.core().state.projectDirty);
        QVERIFY(a.undo->isEnabled());
        QCOMPARE(a.undo->text(), QStringLiteral("Undo Delay Between Polls = 700"));

        // Undone from elsewhere in the tree: the tree and the grid go back to the channel.
        e.selectInTree(QStringLiteral("Fieldbus"));
        a.undo->trigger();
        QCOMPARE(e.selectedLabel(), QStringLiteral("Channel2"));
        QCOMPARE(e.value(delayRow), QStringLiteral("256"));
        QCOMPARE(e.channel(1).itemAt(channel_item::DelayBetweenPolls)->value(), std::string("256"));
        QVERIFY(!e.fixture.core().state.projectDirty); // back as the template left it
        QVERIFY(!a.undo->isEnabled());
        QCOMPARE(a.redo->text(), QStringLiteral("Redo Delay Between Polls = 700"));

        a.redo->trigger();
        QCOMPARE(e.value(delayRow), QStringLiteral("700"));
        QVERIFY(e.fixture.core().state.projectDirty);

        // A tree edit: the deleted node comes back, selected.
        const QString node = QString::fromStdString(e.channel(0).currentNodes().front()->nodeName());
        e.selectInTree(node);
        QTest::keyClick(e.tree().treeView(), Qt::Key_Delete);
        QVERIFY(e.channel(0).currentNodes().empty());
        QCOMPARE(a.undo->text(), QStringLiteral("Undo Delete Node"));
        a.undo->trigger();
        QCOMPARE(e.channel(0).currentNodes().size(), std::size_t{1});
        QCOMPARE(e.selectedLabel(), node);
        QCOMPARE(e.value(0), QStringLiteral("0")); // the grid shows the node's address
    }

    void theGridAnswersTheKeyboard() {
        Editing e;
        QPlainTextEdit* info = e.fixture.window->infoPane();
        e.selectInTree(QStringLiteral("Channel1"));
        e.focusRow(repetitionsRow);
        // The arrows move the current cell and the Info pane follows.
        QTest::keyClick(&e.table(), Qt::Key_Down);
        QTest::keyClick(&e.table(), Qt::Key_Down);
        QCOMPARE(e.table().currentIndex().row(), delayRow);
        QVERIFY(info->toPlainText().contains(QStringLiteral("256~65535")));

        // Typing replaces the value; the range shows, and refused text is marked before Enter.
        QTest::keyClick(&e.table(), Qt::Key_1);
        QLineEdit* edit = e.grid().editBox();
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QVERIFY(edit->toolTip().contains(QStringLiteral("256~65535")));
        QVERIFY(edit->property("refused").toBool());
        QTest::keyClicks(edit, QStringLiteral("200"));
        QVERIFY(!edit->property("refused").toBool());
        // Escape cancels without a message.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!edit->isVisible());
        QVERIFY(e.table().hasFocus());
        QCOMPARE(e.value(delayRow), QStringLiteral("256"));
        QVERIFY(e.fixture.prompt().shown.empty());

        // A refused value still gets its message at the commit and keeps the old value.
        QTest::keyClick(&e.table(), Qt::Key_Return);
        QVERIFY(edit->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(e.fixture.prompt().shown.size(), std::size_t{1});
        QCOMPARE(e.value(delayRow), QStringLiteral("256"));
        // Tab went on to the next row.
        QCOMPARE(e.table().currentIndex().row(), delayRow + 1);

        // A choice opens with Alt+Down; the arrows and Enter pick.
        e.focusRow(repetitionsRow);
        QTest::keyClick(&e.table(), Qt::Key_Down, Qt::AltModifier);
        QComboBox* list = e.grid().choiceList();
        QVERIFY(list->isVisible());
        QTRY_VERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCOMPARE(e.value(repetitionsRow), QStringLiteral("1"));
        QCOMPARE(e.fixture.actions().undo->text(), QStringLiteral("Undo Maximum Repetitions = 1"));
    }

    void theTreesKeysDeleteAndOpenTheMenu() {
        Editing e;
        // Delete on a channel removes nothing.
        e.selectInTree(QStringLiteral("Channel1"));
        QTest::keyClick(e.tree().treeView(), Qt::Key_Delete);
        QCOMPARE(e.channel(0).currentNodes().size(), std::size_t{1});
        // The Menu key and Shift+F10 open the context menu over the selected item.
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(e.tree().treeView(), key, modifiers);
            QTRY_VERIFY(e.tree().contextMenu()->isVisible());
            e.tree().contextMenu()->hide();
        }
        // Delete on a command removes it, under the same rule as Edit / Delete Command.
        const QModelIndex node = e.tree().model()->index(0, 0, e.tree().model()->findLabel(QStringLiteral("Channel1")));
        const QModelIndex command = e.tree().model()->index(0, 0, node);
        QVERIFY(command.isValid());
        e.tree().treeView()->setCurrentIndex(command);
        QTest::keyClick(e.tree().treeView(), Qt::Key_Delete);
        QVERIFY(e.channel(0).currentNodes().front()->commands().empty());
    }

    // A project made, mapped and saved with key events only: the tree's keys and context
    // menu, the command selection dialog's filter, the grid's keys, Auto Mapping and Save by
    // their shortcuts.
    void aWholeProjectWithoutTheMouse() {
        Editing e;
        CMainFrame& window = *e.fixture.window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTreeView* tree = e.tree().treeView();
        tree->setFocus();
        const auto key = [](QWidget* to, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(to, k, modifiers);
        };
        const auto contextCommand = [&](Qt::Key mnemonic) {
            key(tree, Qt::Key_Menu);
            QTRY_VERIFY(e.tree().contextMenu()->isVisible());
            key(e.tree().contextMenu(), mnemonic);
        };

        // Fieldbus, Channel1, its node and command, then Channel2.
        key(tree, Qt::Key_Home);
        for (int i = 0; i < 4; ++i)
            key(tree, Qt::Key_Down);
        QCOMPARE(e.selectedLabel(), QStringLiteral("Channel2"));
        contextCommand(Qt::Key_I); // Add Node(&I)
        QCOMPARE(e.channel(1).currentNodes().size(), std::size_t{1});
        key(tree, Qt::Key_Down);
        QCOMPARE(e.selectedLabel(), QStringLiteral("Node(0)"));

        {
            // Add Command(&A): the number typed in the filter, Enter adds it, Enter again is OK.
            const test::ModalDriver driver([](QWidget* dialog) {
                QWidget* focus = dialog->focusWidget();
                QVERIFY(focus != nullptr);
                QTest::keyClicks(focus, QStringLiteral("48"));
                QTest::keyClick(focus, Qt::Key_Return);
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            });
            contextCommand(Qt::Key_A);
        }
        // The offscreen platform has no window manager to give the activation back.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(e.channel(1).currentNodes().front()->commands().size(), std::size_t{1});
        QCOMPARE(e.channel(1).currentNodes().front()->commandAt(0)->commandName(), std::string("Command ID48"));

        // The command's receive address, typed in the grid.
        QCOMPARE(e.selectedLabel(), QStringLiteral("Channel2"));
        key(tree, Qt::Key_Down);
        key(tree, Qt::Key_Down);
        QCOMPARE(e.selectedLabel(), QStringLiteral("Command ID48"));
        key(tree, Qt::Key_Return);
        QVERIFY(e.table().hasFocus());
        for (int row = 0; row < 6; ++row)
            key(&e.table(), Qt::Key_Down);
        // As a keyboard types: each key to whatever has the focus (the first opens the editor).
        for (const QChar c : QStringLiteral("100"))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QVERIFY(e.grid().editBox()->hasFocus());
        key(e.grid().editBox(), Qt::Key_Return);
        QCOMPARE(e.value(6), QStringLiteral("100"));
        key(&e.table(), Qt::Key_Escape);
        QVERIFY(tree->hasFocus());

        // Auto Mapping (Ctrl+M) then Save (Ctrl+S), answered as the engineer would.
        e.fixture.prompt().answerNext(Answer::Yes);
        key(&window, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(e.fixture.prompt().shown.back(), std::string("Automatic mapping is done!"));
        const std::string path = e.fixture.folder.file("keyboard.xml");
        e.fixture.prompt().chooseNext(path);
        key(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(e.fixture.prompt().shown.back(), std::string("Successfully Saved!"));

        CProductTarn saved;
        saved.build(GatewayModel::Vela3hTcp);
        test::ScriptedPrompt quiet;
        QVERIFY(loadFromFile(saved, quiet, path).ok());
        const COrlaNode* node = saved.channel(1)->currentNodes().front();
        QCOMPARE(node->commandAt(0)->commandName(), std::string("Command ID48"));
        // Auto Mapping laid Channel2's command out after Channel1's.
        QVERIFY(node->commandAt(0)->itemAt(command_item::ReceiveMemoryStart)->value() != "100");
    }
};

QTEST_MAIN(EditingTest)
#include "editing_test.moc"
