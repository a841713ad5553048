/*
 * Exercises the main window's project handling end to end: New, Open, Save, Save As, Exit and the
 * recent files menu, each over a clean or a changed project. WindowFixture supplies the window, a
 * scripted prompt and an open dialog that returns nextOpen. The prompt answers questions and file
 * dialogs from a queue and records every question, message and file request. Projects are written
 * into the fixture's folder with writeProject, and makeDirty changes the project as the tree and
 * grid would. describeProduct snapshots show whether a cancelled action left the project as it
 * was.
 */
#include "WindowFixture.h"
#include "app/StartSequence.h"
#include "model/CHartbus.h"
#include "model/CProductTarn.h"
#include "projectfile/ProjectFile.h"
#include "support/ProductDescription.h"
#include "support/SampleProjects.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

using namespace korvan;
using namespace korvan::gui;

// Lets Answer be used as a QTest data column.
Q_DECLARE_METATYPE(korvan::Answer)

namespace {

// The exact texts the prompt records for the save question and for a finished save.
const std::string question = "Configuration has changed,Save it or not?";
const std::string saved = "Successfully Saved!";
using Strings = std::vector<std::string>;

// A project file of the model with the sample project's nodes and commands.
std::string writeProject(const test::TempDir& folder, const std::string& name, GatewayModel model) {
    // A separate AppState and product are started for the model, so the file carries that model's
    // protocol whatever the window runs.
    AppState state;
    CProductTarn product;
    startProduct(state, product, model);
    test::fillSampleProject(product);
    const std::string path = folder.file(name);
    // Every caller needs the file, so a failed write stops the run.
    if (!saveToFile(product, path).ok)
        qFatal("cannot write %s", path.c_str());
    return path;
}

// channel(i) returns null past the last channel, which ends the loop; a product without channels
// counts as having no nodes.
bool hasNodes(const CProductTarn& product) {
    for (std::size_t i = 0; product.channel(i) != nullptr; ++i)
        if (!product.channel(i)->currentNodes().empty())
            return true;
    return false;
}

// The project is changed as the tree and the grid change it.
void makeDirty(test::WindowFixture& fixture) {
    // Fills nodes and commands, then marks the project dirty as an edit would.
    test::fillSampleProject(fixture.core().product);
    fixture.core().state.projectDirty = true;
}

// Returns the menu texts in order, such as "&1 " followed by the path.
QStringList recentEntries(const CMainFrame& window) {
    QStringList texts;
    for (const QAction* action : window.recentFilesMenu()->actions())
        texts << action->text();
    return texts;
}

} // namespace

class DocumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Yes saves and then replaces only when a file is chosen; without one it keeps the project as
    // Cancel does.
    void newAsksAboutADirtyProjectAndFollowsTheAnswer_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("created");
        QTest::newRow("No drops the changes") << Answer::No << false << true;
        QTest::newRow("Cancel keeps the project") << Answer::Cancel << false << false;
        QTest::newRow("Yes saves under a chosen name") << Answer::Yes << true << true;
        // Yes asked for the changes to be kept: a cancelled save dialog keeps the project.
        QTest::newRow("Yes with the save dialog cancelled keeps the project")
            << Answer::Yes << false << false;
    }
    void newAsksAboutADirtyProjectAndFollowsTheAnswer() {
        QFETCH(Answer, answer);
        QFETCH(bool, chooseFile);
        QFETCH(bool, created);
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        makeDirty(fixture);
        // Taken before the action so that a kept project can be compared afterwards.
        const std::string kept = test::describeProduct(fixture.core().product);
        const std::string chosen = fixture.folder.file("chosen.xml");
        // The queued answer goes to the save question, and the queued file, or none, to the save
        // dialog.
        fixture.prompt().answerNext(answer);
        fixture.prompt().chooseNext(chooseFile ? std::optional(chosen) : std::nullopt);
        QSignalSpy replaced(&fixture.projects(), &ProjectController::projectReplaced);

        fixture.actions().newProject->trigger();
        // Exactly one question is asked in every row; the saved message appears only after a real
        // save.
        QCOMPARE(fixture.prompt().asked, std::vector{QuestionId::SaveChanges});
        const Strings expected = chooseFile ? Strings{question, saved} : Strings{question};
        QCOMPARE(fixture.prompt().shown, expected);
        QCOMPARE(std::filesystem::exists(chosen), chooseFile);
        QCOMPARE(replaced.count(), created ? 1 : 0);
        // A project filled from the template has no nodes, so hasNodes tells which project is
        // loaded now.
        QCOMPARE(hasNodes(fixture.core().product), !created);
        if (!created) {
            QCOMPARE(test::describeProduct(fixture.core().product), kept);
            QVERIFY(fixture.core().state.projectDirty);
        }
    }

    void aCleanProjectIsReplacedWithoutAQuestion() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        // The fixture's first project comes from the template and is not dirty.
        QVERIFY(!fixture.core().state.projectDirty); // the template leaves the project clean
        fixture.actions().newProject->trigger();
        QVERIFY(fixture.prompt().shown.empty());

        // Opening over unsaved changes asks first, as New does; No drops them.
        const std::string path = writeProject(fixture.folder, "other.xml", GatewayModel::Vela3hTcp);
        makeDirty(fixture);
        fixture.nextOpen = path;
        fixture.prompt().answerNext(Answer::No);
        fixture.actions().open->trigger();
        QCOMPARE(fixture.prompt().shown, Strings{question});
        // After No the file opens, the caption becomes its path and the opened project starts
        // clean.
        QCOMPARE(fixture.window->windowTitle(), QString::fromStdString(path));
        QVERIFY(!fixture.core().state.projectDirty);
    }

    void theCloseBoxAsksAndCancelKeepsTheWindowOpen_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Cancel") << Answer::Cancel << false << false;
        QTest::newRow("No") << Answer::No << false << true;
        QTest::newRow("Yes, saved") << Answer::Yes << true << true;
        QTest::newRow("Yes, the save dialog cancelled") << Answer::Yes << false << false;
    }
    void theCloseBoxAsksAndCancelKeepsTheWindowOpen() {
        QFETCH(Answer, answer);
        QFETCH(bool, chooseFile);
        QFETCH(bool, closes);
        test::WindowFixture fixture(GatewayModel::Vela3hRtu);
        CMainFrame& window = *fixture.window;
        window.show();
        makeDirty(fixture);
        fixture.prompt().answerNext(answer);
        fixture.prompt().chooseNext(chooseFile ? std::optional(fixture.folder.file("closing.xml"))
                                               : std::nullopt);
        // CMainFrame emits closed only when the close goes through.
        QSignalSpy closed(&window, &CMainFrame::closed);

        // The exit action goes through the same close path as the title bar's close box.
        fixture.actions().exit->trigger(); // File / Exit closes as the close box does
        QCOMPARE(fixture.prompt().asked, std::vector{QuestionId::SaveChanges});
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(window.isVisible(), !closes);
        // In the other rows the project stays dirty exactly when the window stays open.
        if (answer != Answer::No) // No drops the changes with the program
            QCOMPARE(fixture.core().state.projectDirty, !closes);
    }

    void aCleanProjectClosesWithoutAQuestion() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        fixture.window->show();
        QSignalSpy closed(fixture.window.get(), &CMainFrame::closed);
        // close() returns true because a clean project needs no question.
        QVERIFY(fixture.window->close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(fixture.prompt().shown.empty());
    }

    void saveAsksForANameOnceAndTheCaptionShowsThePath() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        makeDirty(fixture);
        const std::string path = fixture.folder.file("first.xml");
        fixture.prompt().chooseNext(path);
        fixture.actions().save->trigger();
        QCOMPARE(fixture.prompt().fileRequests.size(), std::size_t(1));
        // The save dialog is limited to XML files.
        QCOMPARE(fixture.prompt().fileRequests[0].filter, std::string("XML File(*.xml)"));
        QCOMPARE(fixture.prompt().shown, Strings{saved});
        QCOMPARE(fixture.window->windowTitle(), QString::fromStdString(path));
        QVERIFY(!fixture.core().state.projectDirty);

        // Saved again: to the same file, without a dialog.
        fixture.core().state.projectDirty = true;
        // The path from the first save is reused, so fileRequests stays at one.
        fixture.actions().save->trigger();
        QCOMPARE(fixture.prompt().fileRequests.size(), std::size_t(1));
        QVERIFY(!fixture.core().state.projectDirty);

        // Save As always asks, and the project follows the new name.
        const std::string second = fixture.folder.file("second.xml");
        fixture.prompt().chooseNext(second);
        fixture.actions().saveAs->trigger();
        QCOMPARE(fixture.prompt().fileRequests.size(), std::size_t(2));
        // Save As suggests the current file's name.
        QCOMPARE(fixture.prompt().fileRequests[1].suggestedName, std::string("first.xml"));
        QVERIFY(std::filesystem::exists(second));
        QCOMPARE(fixture.window->windowTitle(), QString::fromStdString(second));

        // A cancelled Save As changes nothing.
        fixture.actions().saveAs->trigger();
        // No file was queued, so the dialog returns nothing and the caption keeps second.xml.
        QCOMPARE(fixture.window->windowTitle(), QString::fromStdString(second));
        // New keeps the caption of the project that was open.
        fixture.actions().newProject->trigger();
        // New replaces the project but not the caption.
        QCOMPARE(fixture.window->windowTitle(), QString::fromStdString(second));
    }

    // An open leaves the sweep of the project it replaced for later, off its own path: the
    // window runs it once its event loop is back, and the program then holds one project.
    void anOpenFreesWhatItReplacedOnceTheWindowIsIdle() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        CProductTarn& product = fixture.core().product;
        fixture.nextOpen = writeProject(fixture.folder, "p.xml", GatewayModel::Vela3hTcp);
        fixture.actions().open->trigger();
        // The first open replaces the template project, so its sweep must finish before one
        // project's object count is taken.
        QTRY_VERIFY(!product.sweepDue());
        const std::size_t oneProject = product.registries().objectCount();
        const std::string shown = test::describeProduct(product);

        fixture.actions().open->trigger();
        // Right after the second open both projects' objects are still registered and the sweep is
        // due.
        QVERIFY(product.sweepDue());
        QVERIFY(product.registries().objectCount() > oneProject);
        // QTRY_VERIFY runs the event loop, which is when the window sweeps; afterwards the count
        // is back to one project and the shown project is unchanged.
        QTRY_VERIFY(!product.sweepDue());
        QCOMPARE(product.registries().objectCount(), oneProject);
        QCOMPARE(test::describeProduct(product), shown);
        QVERIFY(fixture.prompt().shown.empty());
    }

    void aFailedOpenShowsWhyAndKeepsTheProject() {
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        const std::string before = test::describeProduct(fixture.core().product);
        // An RTU file opened in a 1H-TCP window fails with a protocol message, and the caption
        // keeps the default title.
        const std::string rtu = writeProject(fixture.folder, "rtu.xml", GatewayModel::Vela3hRtu);
        fixture.nextOpen = rtu;
        fixture.actions().open->trigger();
        QCOMPARE(fixture.prompt().shown,
                 Strings{"The profile protocol is inconsistent with the software protocol!"});
        QCOMPARE(fixture.window->windowTitle(), QStringLiteral("Gateway Configuration Software Korvan"));

        // A cancelled open dialog does nothing.
        fixture.nextOpen.reset();
        // With nextOpen cleared the open dialog returns nothing, so no message is added and the
        // project is untouched.
        fixture.actions().open->trigger();
        QCOMPARE(fixture.prompt().shown.size(), std::size_t(1));
        QCOMPARE(test::describeProduct(fixture.core().product), before);
    }

    void recentFilesListTheLastFourProjectsAndOpenThem() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        CMainFrame& window = *fixture.window;
        // The menu is disabled while it has no entry.
        QVERIFY(!window.recentFilesMenu()->isEnabled()); // no entry yet
        std::vector<std::string> paths;
        // Five opens, a to e, into a list that keeps four.
        for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml"}) {
            paths.push_back(writeProject(fixture.folder, name, GatewayModel::Vela3hTcp));
            fixture.nextOpen = paths.back();
            fixture.actions().open->trigger();
        }
        QVERIFY(window.recentFilesMenu()->isEnabled());
        const auto entry = [&](int number, std::size_t index) {
            return QStringLiteral("&%1 %2").arg(number).arg(QString::fromStdString(paths[index]));
        };
        // Newest first: e, d, c, b; a has dropped off.
        QCOMPARE(recentEntries(window), (QStringList{entry(1, 4), entry(2, 3), entry(3, 2), entry(4, 1)}));

        // The list is kept in the settings for the next run.
        QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
        // File1 holds the newest path and File4 the oldest one kept.
        QCOMPARE(stored.value(QStringLiteral("Recent File List/File1")).toString(),
                 QString::fromStdString(paths[4]));
        QCOMPARE(stored.value(QStringLiteral("Recent File List/File4")).toString(),
                 QString::fromStdString(paths[1]));

        // An entry opens its project and moves to the top.
        window.recentFilesMenu()->actions()[2]->trigger();
        // The third entry was c.xml; opening it moves it to entry 1.
        QCOMPARE(window.windowTitle(), QString::fromStdString(paths[2]));
        QCOMPARE(recentEntries(window).front(), entry(1, 2));
        QVERIFY(fixture.prompt().shown.empty());

        // Over unsaved changes an entry asks first; Cancel keeps the project as it is.
        makeDirty(fixture);
        const std::string edited = test::describeProduct(fixture.core().product);
        fixture.prompt().answerNext(Answer::Cancel);
        // The list is now c, e, d, b, so this is e.xml; Cancel leaves c.xml open, edited and
        // dirty.
        window.recentFilesMenu()->actions()[1]->trigger();
        QCOMPARE(fixture.prompt().shown, Strings{question});
        QCOMPARE(window.windowTitle(), QString::fromStdString(paths[2]));
        QCOMPARE(test::describeProduct(fixture.core().product), edited);
        QVERIFY(fixture.core().state.projectDirty);
    }

    void aRecentProjectThatHasGoneIsReportedAndLeavesTheList() {
        test::WindowFixture fixture(GatewayModel::Vela3hTcp);
        CMainFrame& window = *fixture.window;
        const std::string kept = writeProject(fixture.folder, "kept.xml", GatewayModel::Vela3hTcp);
        const std::string gone = writeProject(fixture.folder, "gone.xml", GatewayModel::Vela3hTcp);
        for (const std::string& path : {kept, gone}) {
            fixture.nextOpen = path;
            fixture.actions().open->trigger();
        }
        std::filesystem::remove(gone);
        // Entry 1 is gone.xml, the last one opened, whose file was just removed; the open fails
        // with a message and only kept.xml is left.
        window.recentFilesMenu()->actions()[0]->trigger();
        QCOMPARE(fixture.prompt().shown, Strings{"File not exisit"});
        QCOMPARE(recentEntries(window), QStringList{QStringLiteral("&1 ") + QString::fromStdString(kept)});
        QCOMPARE(window.windowTitle(), QString::fromStdString(gone)); // the open project stays

        // A project of another model is not gone: it stays for a run with that model.
        const std::string rtu = writeProject(fixture.folder, "rtu.xml", GatewayModel::Vela3hRtu);
        // Written as the second entry in the first fixture's settings, after kept.xml.
        fixture.settings.setValue(QStringLiteral("Recent File List/File2"), QString::fromStdString(rtu));
        test::WindowFixture again(GatewayModel::Vela3hTcp);
        QSettings shared(fixture.settings.fileName(), QSettings::IniFormat);
        // reader reads the first fixture's settings file, so it sees kept.xml and the RTU path.
        ProjectController reader(again.core(), shared, again.window.get());
        QCOMPARE(reader.recentFiles().entries().size(), std::size_t(2));
        // openRecent fails on the RTU file, yet the entry stays because the file exists.
        QVERIFY(!reader.openRecent(1));
        QCOMPARE(reader.recentFiles().entries().size(), std::size_t(2));
    }

    void theRecentListIsReadFromTheSettingsAtStart() {
        test::TempDir folder;
        const QString file = QString::fromStdString(folder.file("settings.ini"));
        {
            // This QSettings is destroyed at the end of the scope, so its values are written
            // before the window reads the same file.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/projects/one.xml"));
            settings.setValue(QStringLiteral("Recent File List/File2"), QStringLiteral("/projects/two.xml"));
        }
        test::SessionFixture session(GatewayModel::Vela3hTcp);
        QSettings settings(file, QSettings::IniFormat);
        // Built without WindowFixture, so the menu shows only what the file held when the window
        // was made.
        CMainFrame window(session.session, settings);
        QCOMPARE(recentEntries(window), (QStringList{QStringLiteral("&1 /projects/one.xml"),
                                                     QStringLiteral("&2 /projects/two.xml")}));
        QVERIFY(window.recentFilesMenu()->isEnabled());
    }
};

QTEST_MAIN(DocumentTest)
#include "document_test.moc"
