/*
 * Drives the command selection dialog the way an engineer would, with mouse clicks, double clicks
 * and keys sent through QTest, and checks its two lists against the CommandSelection it edits.
 * Each test builds a Fixture whose node already holds commands 0 and 3, so those numbers are never
 * offered. Helpers find list entries by the command number stored under Qt::UserRole rather than
 * by row, because rows shift as entries move between lists or are hidden by the filter. Messages
 * the dialog raises are collected by the scripted prompt, so a test can assert that a refusal was
 * reported and that nothing else was.
 */
#include "mapping/CommandSelection.h"
#include "mapping/CommandSelectionDialog.h"
#include "model/COrlaNode.h"
#include "model/ObjectRegistries.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace korvan;

namespace {

// A node that holds commands 0 and 3, the selection over it and its dialog, shown.
struct Fixture {
    // The selection's count starts from channelTotal: with 120, the seven moves in one test bring
    // count() to 127, while the default of 2 leaves plenty of room.
    explicit Fixture(int channelTotal = 2) {
        node.addHartCommand(registries, 0);
        node.addHartCommand(registries, 3);
        selection = std::make_unique<CommandSelection>(node, channelTotal);
        // The dialog keeps references to the selection and the prompt; the members are declared so
        // that the dialog is destroyed first and the node, prompt and selection outlive it.
        dialog = std::make_unique<gui::CommandSelectionDialog>(*selection, prompt);
        dialog->show();
    }

    // Lists are found by object name, and the first test expects the same strings as their
    // accessible names.
    QListWidget* list(const char* caption) const {
        return dialog->findChild<QListWidget*>(QString::fromLatin1(caption));
    }
    QListWidget* left() const { return list("Command list"); }
    QListWidget* right() const { return list("Selected command"); }
    // Buttons are matched by visible text because the lookup uses no object name; nullptr means no
    // button carries the text, which the first test rules out.
    QPushButton* button(const char* text) const {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QString::fromLatin1(text))
                return button;
        return nullptr;
    }
    QLineEdit* filter() const { return dialog->findChild<QLineEdit*>(QStringLiteral("Filter")); }
    // The lookup is dereferenced directly, so a dialog without a QPlainTextEdit named Description
    // crashes the test instead of failing it.
    QString description() const {
        return dialog->findChild<QPlainTextEdit*>(QStringLiteral("Description"))->toPlainText();
    }

    ObjectRegistries registries;
    COrlaNode node;
    test::ScriptedPrompt prompt;
    std::unique_ptr<CommandSelection> selection;
    std::unique_ptr<gui::CommandSelectionDialog> dialog;
};

// Hidden rows count too; nullptr means the number is not in this list at all, which tests use to
// prove that an entry has moved away.
QListWidgetItem* entry(QListWidget* list, int number) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toInt() == number)
            return list->item(row);
    return nullptr;
}

// Only the rows the filter leaves visible, in row order; numbers below returns every row.
std::vector<int> shownNumbers(const QListWidget* list) {
    std::vector<int> shown;
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden())
            shown.push_back(list->item(row)->data(Qt::UserRole).toInt());
    return shown;
}

std::vector<int> numbers(const QListWidget* list) {
    std::vector<int> shown;
    for (int row = 0; row < list->count(); ++row)
        shown.push_back(list->item(row)->data(Qt::UserRole).toInt());
    return shown;
}

// Scrolling first matters: with 253 rows most entries lie outside the viewport, and a click at an
// off-screen rectangle would miss. The (-1, -1) result marks a number that is not in the list.
QPoint entryCentre(QListWidget* list, int number) {
    QListWidgetItem* item = entry(list, number);
    if (item == nullptr)
        return {-1, -1};
    list->scrollToItem(item);
    return list->visualItemRect(item).center();
}

// The engineer clicks the entry of `number`.
bool select(QListWidget* list, int number) {
    const QPoint centre = entryCentre(list, number);
    if (centre.x() < 0)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    // Succeeds only if the click really left the entry selected, so a missed or ignored click
    // fails at the call site.
    return entry(list, number)->isSelected();
}

// Returns true once the clicks are sent; whether the entry moved is for the caller to check.
bool doubleClick(QListWidget* list, int number) {
    const QPoint centre = entryCentre(list, number);
    if (centre.x() < 0)
        return false;
    // A real double click starts with a click; the view knows the pressed entry from it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    return true;
}

} // namespace

class CommandSelectionDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The node holds 0 and 3, so the left list runs 1, 2, 4, ... 254: the 254 numbers from 1 to
    // 254, less 3, give 253 rows, with ID4 at row 2 and ID254 at row 252. Its order must equal
    // offeredList exactly.
    void offersTheNumbersTheNodeDoesNotHold() {
        Fixture f;
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Select the command"));
        QVERIFY(f.left() && f.right() && f.button(">>") && f.button("<<") && f.button("OK") &&
                f.button("Cancel"));
        QCOMPARE(f.left()->count(), 253);
        QCOMPARE(f.left()->item(0)->text(), QStringLiteral("Command ID1"));
        QCOMPARE(f.left()->item(1)->text(), QStringLiteral("Command ID2"));
        QCOMPARE(f.left()->item(2)->text(), QStringLiteral("Command ID4"));
        QCOMPARE(f.left()->item(252)->text(), QStringLiteral("Command ID254"));
        QCOMPARE(numbers(f.left()), f.selection->offeredList());
        QCOMPARE(f.right()->count(), 0);
        QCOMPARE(f.left()->accessibleName(), QStringLiteral("Command list"));
        QCOMPARE(f.right()->accessibleName(), QStringLiteral("Selected command"));
    }

    // From 120, each move of 10 to 16 raises the count by one, to 127. The eighth move is refused:
    // one prompt is shown, 17 stays on the left and the right list stays at seven.
    void movesRightUntilTheCountReaches127() {
        Fixture f(120);
        for (int number = 10; number < 17; ++number) {
            QVERIFY(select(f.left(), number));
            QTest::mouseClick(f.button(">>"), Qt::LeftButton);
            QVERIFY(entry(f.left(), number) == nullptr);
        }
        QCOMPARE(numbers(f.right()), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
        QVERIFY(f.prompt.shown.empty());

        QVERIFY(select(f.left(), 17));
        QTest::mouseClick(f.button(">>"), Qt::LeftButton);
        QCOMPARE(f.prompt.shown, std::vector<std::string>{"Command is more than 100"});
        QVERIFY(entry(f.left(), 17) != nullptr);
        QCOMPARE(f.right()->count(), 7);
        QCOMPARE(f.selection->count(), 127);
    }

    // Moving 9 back puts it in numeric order, not at the end: rows 1, 2, 4, 5, 6, 7, 8, 9 make it
    // row 7, and the count returns to the fixture's 2.
    void doubleClicksMoveEntriesBothWays() {
        Fixture f;
        QVERIFY(doubleClick(f.left(), 9));
        QCOMPARE(numbers(f.right()), std::vector<int>{9});
        QVERIFY(entry(f.left(), 9) == nullptr);
        QVERIFY(doubleClick(f.right(), 9));
        QCOMPARE(f.right()->count(), 0);
        QCOMPARE(numbers(f.left()), f.selection->offeredList());
        QCOMPARE(f.left()->item(7)->text(), QStringLiteral("Command ID9"));
        QCOMPARE(f.selection->count(), 2);
    }

    // While 254 is on the right, 253 ends the left list; moved back, 254 is again the last of 253
    // rows.
    void theLastNumberMovedBackEndsTheLeftListAgain() {
        Fixture f;
        QVERIFY(select(f.left(), 254));
        QTest::mouseClick(f.button(">>"), Qt::LeftButton);
        QCOMPARE(f.left()->item(f.left()->count() - 1)->text(), QStringLiteral("Command ID253"));
        QVERIFY(select(f.right(), 254));
        QTest::mouseClick(f.button("<<"), Qt::LeftButton);
        QCOMPARE(f.right()->count(), 0);
        QCOMPARE(f.left()->count(), 253);
        QCOMPARE(f.left()->item(252)->text(), QStringLiteral("Command ID254"));
        QCOMPARE(numbers(f.left()), f.selection->offeredList());
    }

    // Commands 4 and 5 carry the description Reserved and 200 has none; the chosen rows check that
    // the right list shows descriptions too.
    void selectingAnEntryShowsItsDescription_data() {
        QTest::addColumn<bool>("inRightList");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("command 4") << false << 4 << QStringLiteral("Reserved");
        QTest::newRow("command 5") << false << 5 << QStringLiteral("Reserved");
        QTest::newRow("command 200") << false << 200 << QString();
        QTest::newRow("command 5 chosen") << true << 5 << QStringLiteral("Reserved");
        QTest::newRow("command 200 chosen") << true << 200 << QString();
    }

    void selectingAnEntryShowsItsDescription() {
        QFETCH(bool, inRightList);
        QFETCH(int, number);
        QFETCH(QString, description);
        Fixture f;
        if (inRightList) {
            // The entry is moved right first, so the later select reads it from the selected list.
            QVERIFY(doubleClick(f.left(), number));
            QVERIFY(entry(f.right(), number) != nullptr);
        }
        // Another entry's text is shown first, so that an empty description shows as a change.
        QVERIFY(select(f.left(), 1));
        QVERIFY(!f.description().isEmpty());
        QVERIFY(select(inRightList ? f.right() : f.left(), number));
        QCOMPARE(f.description(), description);
    }

    // After one move the count is 3; both arrows with nothing selected must leave the lists, the
    // count and the prompt untouched.
    void arrowsWithNothingSelectedChangeNothing() {
        Fixture f;
        QVERIFY(doubleClick(f.left(), 9));
        f.left()->clearSelection();
        f.right()->clearSelection();
        const std::vector<int> left = numbers(f.left());
        QTest::mouseClick(f.button("<<"), Qt::LeftButton);
        QTest::mouseClick(f.button(">>"), Qt::LeftButton);
        QCOMPARE(numbers(f.left()), left);
        QCOMPARE(numbers(f.right()), std::vector<int>{9});
        QCOMPARE(f.selection->count(), 3);
        QVERIFY(f.prompt.shown.empty());
    }

    // Entry text is only Command ID and the number; the command's name goes to the tooltip, empty
    // for 200, and it travels with the entry to the right list.
    void entriesKeepTheirTextAndNameTheCommandInTheirTooltip() {
        Fixture f;
        QCOMPARE(entry(f.left(), 1)->text(), QStringLiteral("Command ID1"));
        QCOMPARE(entry(f.left(), 1)->toolTip(), QStringLiteral("Read Primary Variable (PV)"));
        QCOMPARE(entry(f.left(), 200)->toolTip(), QString());
        QVERIFY(doubleClick(f.left(), 1));
        QCOMPARE(entry(f.right(), 1)->toolTip(), QStringLiteral("Read Primary Variable (PV)"));
    }

    // The filter sits above the list and has focus as soon as the dialog is shown. Typing unique
    // keeps only 11 and selects it, so its description shows. Typing 25 keeps 25 and 250 to 254
    // but not 125, so numbers are matched from their leading digits. Clearing restores all 253
    // rows.
    void theFilterAboveTheListHidesWhatItDoesNotKeep() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        QLineEdit* filter = f.filter();
        QVERIFY(filter);
        QCOMPARE(filter->accessibleName(), QStringLiteral("Filter"));
        QVERIFY(filter->mapTo(f.dialog.get(), QPoint()).y() < f.left()->mapTo(f.dialog.get(), QPoint()).y());
        QVERIFY(filter->hasFocus());

        QTest::keyClicks(filter, QStringLiteral("unique"));
        QCOMPARE(shownNumbers(f.left()), std::vector<int>{11});
        QVERIFY(entry(f.left(), 11)->isSelected());
        QCOMPARE(f.description().left(22), QStringLiteral("Read Unique Identifier"));
        // A screenshot is saved only when KORVAN_SHOTS names a folder; otherwise the step is
        // skipped.
        if (const QString folder = qEnvironmentVariable("KORVAN_SHOTS"); !folder.isEmpty())
            QVERIFY(f.dialog->grab().save(folder + QStringLiteral("/command-selection-filter.png")));

        filter->clear();
        QTest::keyClicks(filter, QStringLiteral("25"));
        QCOMPARE(shownNumbers(f.left()), (std::vector<int>{25, 250, 251, 252, 253, 254}));
        filter->clear();
        QCOMPARE(f.left()->count(), 253);
        QCOMPARE(shownNumbers(f.left()), f.selection->offeredList());
    }

    // The keys the engineer adds commands with: type, Enter; Down to pick another kept entry;
    // Enter on an empty filter is OK.
    void theKeyboardAddsCommandsThroughTheFilter() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        QLineEdit* filter = f.filter();
        QTest::keyClicks(filter, QStringLiteral("48"));
        // Enter moves the exact match 48, then empties the filter and keeps the dialog open for
        // the next number.
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(numbers(f.right()), std::vector<int>{48});
        QVERIFY(filter->text().isEmpty());
        QVERIFY(f.dialog->isVisible());

        QTest::keyClicks(filter, QStringLiteral("2"));
        // After typing 2, Down steps to the next kept entry, 20, and Enter moves that one.
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Return);
        // The right list keeps the order of moves, 48 before 20, unlike the numerically ordered
        // left list.
        QCOMPARE(numbers(f.right()), (std::vector<int>{48, 20}));

        // The node holds 3: typing 3 picks nothing, so Enter adds no neighbour; Down picks 30.
        QTest::keyClicks(filter, QStringLiteral("3"));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(numbers(f.right()), (std::vector<int>{48, 20}));
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(numbers(f.right()), (std::vector<int>{48, 20, 30}));

        // A filter that keeps nothing moves nothing.
        QTest::keyClicks(filter, QStringLiteral("no such command"));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(f.right()->count(), 3);
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(filter->text(), QStringLiteral("no such command")); // kept to be mended
        filter->clear();

        // Tab reaches the command list; Enter there moves its current entry and does not close.
        QTest::keyClick(filter, Qt::Key_Tab);
        QVERIFY(f.left()->hasFocus());
        QTest::keyClick(f.left(), Qt::Key_Home);
        // Home makes 1, the first left row, current; Enter appends it after 30.
        QTest::keyClick(f.left(), Qt::Key_Return);
        QCOMPARE(numbers(f.right()), (std::vector<int>{48, 20, 30, 1}));
        QVERIFY(f.dialog->isVisible());

        // In the selected list Delete moves back.
        f.right()->setFocus();
        // Row 1 of the right list holds 20, so Delete returns 20 to the left.
        f.right()->setCurrentRow(1);
        QTest::keyClick(f.right(), Qt::Key_Delete);
        QCOMPARE(numbers(f.right()), (std::vector<int>{48, 30, 1}));

        filter->setFocus();
        // With the filter empty, Enter accepts; QTRY waits because the dialog may close through
        // the event loop.
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialog->isVisible(), 2000);
        QCOMPARE(f.dialog->result(), static_cast<int>(QDialog::Accepted));
        // Accepting leaves the selection holding the right list in its order of moves.
        QCOMPARE(f.selection->selectedList(), (std::vector<int>{48, 30, 1}));
    }

    void theChooserGivesTheChosenFlagsOnOkOnly_data() {
        QTest::addColumn<QString>("closeWith");
        QTest::newRow("OK") << QStringLiteral("OK");
        QTest::newRow("Cancel") << QStringLiteral("Cancel");
    }

    // commandChooser runs the dialog modally, so the test drives it from a zero-delay timer that
    // fires inside the modal loop, finds the dialog as the active modal widget, moves 48 and 9 and
    // closes with the given button. The guard closes any modal widget left after ten seconds, so
    // an undriven run ends with driven false instead of hanging. On OK the result holds one flag
    // per command number, true only for 48 and 9; on Cancel it is empty.
    void theChooserGivesTheChosenFlagsOnOkOnly() {
        QFETCH(QString, closeWith);
        ObjectRegistries registries;
        COrlaNode node;
        node.addHartCommand(registries, 0);
        test::ScriptedPrompt prompt;
        CommandSelection selection(node, 1);

        bool driven = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<gui::CommandSelectionDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            auto* left = dialog->findChild<QListWidget*>(QStringLiteral("Command list"));
            for (int number : {48, 9}) {
                select(left, number);
                // moveRight is called directly rather than through the arrow button.
                dialog->moveRight();
            }
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == closeWith) {
                    driven = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                }
        });
        // Should the dialog not be driven, it still closes and the test fails.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard.start(10000);

        const auto chosen = gui::commandChooser(nullptr, prompt)(selection);
        QVERIFY(driven);
        if (closeWith == QStringLiteral("Cancel")) {
            QVERIFY(!chosen.has_value());
            return;
        }
        QVERIFY(chosen.has_value());
        for (int number = 0; number < CommandSelection::CommandNumbers; ++number)
            QCOMPARE((*chosen)[static_cast<std::size_t>(number)], number == 48 || number == 9);
    }
};

QTEST_MAIN(CommandSelectionDialogTest)
#include "command_selection_dialog_test.moc"
