// The guide describes the program that is there: every menu entry of the main window is in
// its menu table, every window's F1 opens its section, and PLC Layout and Lengths from
// Catalogue work from the Edit menu as one step each.
#include "ModalDriver.h"
#include "WindowFixture.h"
#include "help/HelpAndAbout.h"
#include "help/HelpKey.h"
#include "help/HelpWindow.h"
#include "mapping/PlcLayoutDialog.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapPane.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "project/ProjectTreePane.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

using namespace korvan;
using namespace korvan::gui;

namespace {

// Every helper that reads the guide starts from this path: the built page named by the
// KORVAN_BIN_DIR macro.
QString guidePath() {
    return QStringLiteral(KORVAN_BIN_DIR "/Korvan.html");
}

// An unreadable or missing file gives an empty string, not an error, so the tests that use it fail
// on their comparisons instead of stopping here.
QString guideText() {
    QFile file(guidePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Strips every tag with "<[^>]*>", decodes only "&amp;" and trims the ends, so "<b>Save &amp;
// Load</b> " becomes "Save & Load"; other entities stay as written.
QString plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).trimmed();
}

// "Menu / Entry" for every row of the guide's menu table; a row with a rowspan cell starts a menu.
QSet<QString> guideMenuEntries() {
    // The table runs from the id="menus" attribute to the first "</table>" after it; anything
    // before that attribute is ignored.
    const QString guide = guideText();
    const qsizetype start = guide.indexOf(QStringLiteral("id=\"menus\""));
    const qsizetype end = guide.indexOf(QStringLiteral("</table>"), start);
    const QString table = guide.mid(start, end - start);
    QSet<QString> entries;
    QString menu;
    // Both patterns are lazy and let "." cross line breaks, so a row or cell written over several
    // lines of HTML still matches as one.
    const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cell(QStringLiteral("<td([^>]*)>(.*?)</td>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (auto rows = row.globalMatch(table); rows.hasNext();) {
        QStringList cells;
        bool startsMenu = false;
        // The cells of the current row, already reduced to plain text, are gathered here before
        // the row is turned into an entry.
        for (auto cells_ = cell.globalMatch(rows.next().captured(1)); cells_.hasNext();) {
            const auto match = cells_.next();
            // Only the first cell's attributes are checked. With "<tr><td
            // rowspan=\"3\">File</td><td>New</td></tr>" followed by "<tr><td>Open</td></tr>", the
            // first row sets the menu to "File" and gives "File / New", and the second keeps that
            // menu and gives "File / Open".
            if (cells.isEmpty() && match.captured(1).contains(QStringLiteral("rowspan")))
                startsMenu = true;
            cells.push_back(plain(match.captured(2)));
        }
        // A row without td cells, such as a heading row of th cells, adds nothing and leaves the
        // current menu as it is.
        if (cells.isEmpty())
            continue;
        if (startsMenu)
            menu = cells.takeFirst();
        // Only the first remaining cell names the entry; any further cells in the row are dropped,
        // and a repeated entry collapses in the set.
        entries.insert(menu + QStringLiteral(" / ") + cells.first());
    }
    return entries;
}

// "New(&N)" reads "New", "Auto Mapping (&register aligned)" "Auto Mapping (register aligned)".
QString readable(QString text) {
    // The pattern matches only a single character after "(&" at the very end, so "New(&N)" loses
    // the whole group while a longer group keeps its parentheses and loses just its ampersand.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    return text.remove(QLatin1Char('&')).trimmed();
}

// Goes one level deep: a submenu such as Recent Files counts as one entry under its own text, and
// its items are not listed. Each menu-bar action is expected to carry a menu. Both titles go
// through readable, so "File(&F)" and "New(&N)" give "File / New".
QSet<QString> windowMenuEntries(QMainWindow& window) {
    QSet<QString> entries;
    for (QAction* menuAction : window.menuBar()->actions())
        for (QAction* action : menuAction->menu()->actions())
            if (!action->isSeparator())
                entries.insert(readable(menuAction->text()) + QStringLiteral(" / ") +
                               readable(action->text()));
    return entries;
}

// Only a help window that is a direct child of the given widget counts, so the main window's
// lookup does not see a help window owned by one of its dialogs.
HelpWindow* openHelpWindow(QWidget* owner) {
    return owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class GuideTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Compares the menu table with the window's menus in both directions, so a guide row for an
    // entry that no longer exists fails as surely as an entry the guide leaves out.
    void everyMenuEntryIsInTheGuidesMenuTable() {
        test::WindowFixture fixture(GatewayModel::Vela3hRtu);
        const QSet<QString> inWindow = windowMenuEntries(*fixture.window);
        const QSet<QString> inGuide = guideMenuEntries();
        // This entry ends in the ellipsis character, so the check shows that readable keeps it and
        // that the window's entries were found at all.
        QVERIFY(inWindow.contains(QStringLiteral("Edit / PLC Layout…")));
        // The set is copied first because subtract changes it in place; comparing with an empty
        // set makes a failure print the leftover entries.
        QCOMPARE(QSet<QString>(inWindow).subtract(inGuide), QSet<QString>());
        QCOMPARE(QSet<QString>(inGuide).subtract(inWindow), QSet<QString>());
    }

    // The help window's search finds each window and pane that came with the program's
    // growth, and each has its section.
    void theGuideHasASectionForEveryWindowAndTheSearchFindsIt() {
        QWidget owner;
        test::ScriptedPrompt prompt;
        HelpWindow* help = openHelpContent(&owner, prompt, guidePath());
        QVERIFY(help);
        const QString guide = guideText();
        // The anchors are looked for as raw id attributes in the file's text, and QVERIFY2 names
        // the missing anchor when one is absent.
        for (const char* anchor : {"registermap", "modbusview", "linktrace", "verify", "backups",
                                   "downloadboxes", "undo", "keyboard", "aligned", "plclayout", "lengths"})
            QVERIFY2(guide.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(anchor))), anchor);
        for (const char* name :
             {"Register Map", "Modbus View", "Link Trace", "Backups", "Verify", "Undo", "Redo", "PLC Layout",
              "Lengths from Catalogue", "PLC Address", "register aligned",
              "Back up the gateway's configuration first", "Verify after download", "F1"}) {
            // Each phrase goes into the help window's search field, and findText must report a
            // match for it; the phrase is the failure message.
            help->searchField()->setText(QString::fromUtf8(name));
            QVERIFY2(help->findText(), name);
        }
    }

    void f1OpensTheSectionOfTheWindowOrPaneInFocus() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        CMainFrame& window = *fixture.window;
        // The key handler is pointed at the built guide, so F1 loads this file rather than
        // whatever page it would use by default.
        auto* key = window.findChild<HelpKey*>();
        QVERIFY(key);
        key->setPagePath(guidePath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* pane = window.findChild<RegisterMapPane*>();
        QVERIFY(pane);
        // The pane's parent widget is shown so that the filter field inside it can receive the
        // key.
        pane->parentWidget()->show();
        auto* filter = pane->findChild<QLineEdit*>();
        QVERIFY(filter);
        // The key pressed on the filter field: its pane's section, whichever window is active.
        QTest::keyClick(filter, Qt::Key_F1);
        // Here the help window is a direct child of the main window, and the fragment of its
        // source URL names the section it opened.
        HelpWindow* help = openHelpWindow(&window);
        QVERIFY(help);
        QCOMPARE(help->browser()->source().fragment(), QStringLiteral("registermap"));

        // Over a modal dialog the help window belongs to the dialog.
        QString fragment;
        {
            test::ModalDriver driver([&fragment](QWidget* dialog) {
                // The key goes to the dialog's focus widget when there is one, otherwise to the
                // dialog itself; the dialog is then rejected so that the action's call returns.
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
                if (HelpWindow* over = openHelpWindow(dialog))
                    fragment = over->browser()->source().fragment();
                qobject_cast<QDialog*>(dialog)->reject();
            });
            window.actions().plcLayout->trigger();
        }
        QCOMPARE(fragment, QStringLiteral("plclayout"));
        // Once the dialog has closed, the main window's own topic is the "mainwindow" section.
        QCOMPARE(helpTopicFor(&window), QStringLiteral("mainwindow"));
    }

    // The template's command 3 straddles registers in Basic; PLC Layout from the Edit menu
    // leaves a map without warnings, and Undo brings Basic back in one step.
    void plcLayoutFromTheEditMenuIsOneStep() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        CProductTarn& product = fixture.core().product;
        // The map built before the layout must have warnings; otherwise the empty warning list
        // afterwards would prove nothing.
        const RegisterMap before = buildRegisterMap(product);
        QVERIFY(!before.warnings.empty());
        {
            test::ModalDriver driver([](QWidget* dialog) {
                auto* layout = qobject_cast<PlcLayoutDialog*>(dialog);
                QVERIFY(layout);
                // The ABCD choice is the dialog's starting choice, and the dialog is accepted
                // without any other change.
                QVERIFY(layout->abcdButton()->isChecked());
                layout->accept();
            });
            fixture.actions().plcLayout->trigger();
        }
        const RegisterMap after = buildRegisterMap(product);
        // The failure message uses the first warning, and only when one exists, so front() is
        // never called on an empty list.
        QVERIFY2(after.warnings.empty(), after.warnings.empty() ? "" : after.warnings.front().c_str());
        QVERIFY(!fixture.prompt().shown.empty());
        QVERIFY(
            QString::fromStdString(fixture.prompt().shown.back()).startsWith(QStringLiteral("PLC Layout:")));
        const COrlaCommand* command = product.channel(0)->currentNodes().at(0)->commands().at(0);
        // The same command pointer is checked before and after Undo, so the test requires Undo to
        // change that object back rather than replace it.
        QVERIFY(command->isAdvanced());
        QCOMPARE(fixture.actions().undo->text(), QStringLiteral("Undo PLC Layout"));
        fixture.actions().undo->trigger();
        QVERIFY(!command->isAdvanced());
    }

    void lengthsFromCatalogueSetsTheSelectedCommandsLengthsAsOneStep() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        CProductTarn& product = fixture.core().product;
        COrlaNode* node = product.channel(0)->currentNodes().at(0);
        COrlaCommand* command = node->commands().at(0);
        // A zero length gives the catalogue something to set; the catalogue's value for this
        // command is expected to be 24.
        command->setItemInt(command_item::ReceiveLengthBytes, 0);
        // Before anything is shown in the tree, the action may be enabled only while the tree
        // holds a selection.
        QVERIFY(!fixture.actions().lengthsFromCatalogue->isEnabled() ||
                fixture.core().tree.selection().has_value());
        // Selecting the node through the pane is what enables the action; QTRY_VERIFY allows for
        // the enabling to arrive through events.
        fixture.window->findChild<ProjectTreePane*>()->showTag(
            TreeTag{TreeItemKind::Node, nullptr, product.channel(0), node, nullptr});
        QTRY_VERIFY(fixture.actions().lengthsFromCatalogue->isEnabled());
        fixture.actions().lengthsFromCatalogue->trigger();
        QCOMPARE(command->itemIntValue(command_item::ReceiveLengthBytes), 24);
        QCOMPARE(fixture.actions().undo->text(), QStringLiteral("Undo Lengths from Catalogue"));
        fixture.actions().undo->trigger();
        QCOMPARE(command->itemIntValue(command_item::ReceiveLengthBytes), 0);
    }

    // With KORVAN_SHOTS set to a folder (and a real display), pictures of the windows this
    // guide describes, for a person to look at.
    void screenshotsForReview() {
        const QString folder = qEnvironmentVariable("KORVAN_SHOTS");
        // The pictures need a display to capture, so the offscreen platform skips the slot just as
        // an unset folder does.
        if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("KORVAN_SHOTS is not set, or there is no display");
        const auto shoot = [&folder](const char* name) {
            // Waits 800 ms for the windows to paint, then runs the external "import" program to
            // capture the root window into "28-<name>.png" in the folder.
            QTest::qWait(800);
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               folder + QStringLiteral("/28-%1.png").arg(QLatin1String(name))});
        };
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        CMainFrame& window = *fixture.window;
        window.findChild<HelpKey*>()->setPagePath(guidePath());
        CProductTarn& product = fixture.core().product;
        COrlaNode* node = product.channel(0)->currentNodes().at(0);
        // A second command, number 48, is added and the channel's commands renumbered;
        // rebuild(false) makes the tree show it before the window appears.
        node->addHartCommand(product.registries(), 48);
        product.channel(0)->renumberChannelCommands();
        window.findChild<ProjectTreePane*>()->rebuild(false);
        window.setGeometry(20, 20, 1540, 940);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* pane = window.findChild<RegisterMapPane*>();
        pane->parentWidget()->show();
        {
            // The picture is taken while the dialog is open, and then the dialog is rejected or
            // accepted so that the triggering action returns.
            test::ModalDriver driver([&shoot](QWidget* dialog) {
                shoot("conflict-detection-lengths");
                qobject_cast<QDialog*>(dialog)->reject();
            });
            fixture.actions().conflictDetect->trigger();
        }
        {
            test::ModalDriver driver([&shoot](QWidget* dialog) {
                shoot("plc-layout-dialog");
                qobject_cast<QDialog*>(dialog)->accept();
            });
            fixture.actions().plcLayout->trigger();
        }
        // The PLC Address column at the right end of the tag list.
        for (QTableView* view : pane->findChildren<QTableView*>())
            if (view->isVisible())
                view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        shoot("register-map-after-plc-layout");
        for (const char* anchor : {"menus", "registermap", "plclayout", "modbusview", "linktrace", "verify",
                                   "backups", "downloadboxes", "undo", "keyboard", "aligned"}) {
            // Each anchor opens a help window at that section, placed at a fixed size and position
            // before its picture.
            HelpWindow* help = openHelpContent(&window, fixture.prompt(), guidePath(), QLatin1String(anchor));
            QVERIFY(help);
            help->setGeometry(300, 60, 1000, 860);
            shoot((std::string("help-") + anchor).c_str());
        }
    }
};

QTEST_MAIN(GuideTest)
#include "guide_test.moc"
