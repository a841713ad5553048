/*
 * Tests the program's help and about windows against the guide page and picture installed beside
 * the built program. The help window is opened through openHelpContent, and its reuse of one
 * window per main window, its back and forward history and its in-page search are driven with real
 * clicks and keys. The installed page is checked as text for links that stay inside it, and it is
 * rendered in a plain QTextBrowser to check its headings. The about box is checked for its labels,
 * accessible names and its premultiplied, alpha-blended picture, and showAboutBox is checked for
 * running modally until OK.
 */
#include "app/StartSequence.h"
#include "help/AboutBox.h"
#include "help/HelpAndAbout.h"
#include "help/HelpWindow.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

using namespace korvan;

namespace {

// KORVAN_BIN_DIR is a string literal fixed at build time; the preprocessor joins it with the
// slash, so names resolve in the built program's folder.
QString installed(const char* name) {
    return QStringLiteral(KORVAN_BIN_DIR "/") + QLatin1String(name);
}

// An unreadable file gives an empty string, so the checks on the page then fail rather than the
// test crashing.
QString textOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// findChildren searches all descendants, so labels on nested widgets are included.
QStringList labelTexts(const QWidget& box) {
    QStringList texts;
    for (const QLabel* label : box.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

} // namespace

class HelpAndAboutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Help / Content opens the page beside the program in the program's own window, one per
    // main window; back and forward follow the links taken.
    void helpContentShowsThePageInItsOwnWindow() {
        // The content path must be the page beside the program, the same file the test opens from
        // the build folder.
        QCOMPARE(gui::helpContentPath(), QString::fromStdString(programFile("Korvan.html")));
        QWidget mainWindow;
        test::ScriptedPrompt prompt;
        gui::HelpWindow* help = gui::openHelpContent(&mainWindow, prompt, installed("Korvan.html"));
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY(help->isWindow());
        QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(installed("Korvan.html")));
        QVERIFY(help->browser()->toPlainText().contains("Korvan user guide"));
        // Opening again for the same main window returns the window already open, not a second
        // one.
        QCOMPARE(gui::openHelpContent(&mainWindow, prompt, installed("Korvan.html")), help);
        QVERIFY(prompt.shown.empty());
        // The casts give the four pointers one type so they fit one initializer list; each widget
        // must have an accessible name.
        for (QWidget* widget :
             {static_cast<QWidget*>(help->browser()), static_cast<QWidget*>(help->backButton()),
              static_cast<QWidget*>(help->forwardButton()), static_cast<QWidget*>(help->searchField())})
            QVERIFY(!widget->accessibleName().isEmpty());

        // A fresh window has no history. Following an in-page link enables back, going back
        // enables forward and disables back, and forward returns to the fragment.
        QVERIFY(!help->backButton()->isEnabled());
        QVERIFY(!help->forwardButton()->isEnabled());
        help->browser()->setSource(QUrl(QStringLiteral("#startup")));
        QVERIFY(help->backButton()->isEnabled());
        QTest::mouseClick(help->backButton(), Qt::LeftButton);
        QVERIFY(help->forwardButton()->isEnabled());
        QVERIFY(!help->backButton()->isEnabled());
        QTest::mouseClick(help->forwardButton(), Qt::LeftButton);
        QCOMPARE(help->browser()->source().fragment(), QStringLiteral("startup"));
        // Only when pictures are asked for: a search is run first so the picture shows a found
        // match.
        if (qEnvironmentVariableIsSet("KORVAN_SHOTS")) {
            help->searchField()->setText(QStringLiteral("Auto Mapping"));
            help->findText();
            help->grab().save(QStringLiteral("/tmp/help-window.png"));
        }
    }

    // Enter finds the next place, Shift+Enter the one before, round the page's ends; text
    // the page does not hold says so beside the field.
    void theSearchFieldFindsTextOnThePage() {
        gui::HelpWindow help;
        test::ScriptedPrompt prompt;
        QVERIFY(help.openPage(installed("Korvan.html"), prompt));
        QLineEdit* search = help.searchField();
        // The text is typed in lower case, and the selected match is compared after lowering, so
        // the search must ignore case.
        QTest::keyClicks(search, QStringLiteral("auto mapping"));
        QTest::keyClick(search, Qt::Key_Return);
        QTextCursor found = help.browser()->textCursor();
        QCOMPARE(found.selectedText().toLower(), QStringLiteral("auto mapping"));
        const int first = found.selectionStart();
        // The page must hold at least two matches for Enter to move forward.
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(help.browser()->textCursor().selectionStart() > first);
        QTest::keyClick(search, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(help.browser()->textCursor().selectionStart(), first);
        QTest::keyClick(search, Qt::Key_Return, Qt::ShiftModifier); // from the first round to the last
        QVERIFY(help.browser()->textCursor().selectionStart() > first);
        // Enter from the last match wraps back to the first.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(help.browser()->textCursor().selectionStart(), first);
        // A found match leaves the result label empty.
        QVERIFY(help.searchResult()->text().isEmpty());

        search->setText(QStringLiteral("no such words here"));
        // findText reports false, and the label says so.
        QVERIFY(!help.findText());
        QCOMPARE(help.searchResult()->text(), QStringLiteral("Not found"));
        // Editing the text clears the old result without a search being run.
        search->setText(QStringLiteral("Troubleshooting"));
        QVERIFY(help.searchResult()->text().isEmpty());
    }

    // A missing page gets a message naming the file; no window opens.
    void aMissingPageIsNamed() {
        QTemporaryDir folder;
        // The folder is empty, so this path names no file.
        const QString missing = folder.filePath("Korvan.html");
        QWidget mainWindow;
        test::ScriptedPrompt prompt;
        QVERIFY(!gui::openHelpContent(&mainWindow, prompt, missing));
        // Besides returning null, the call leaves no help window behind as a child of the main
        // window.
        QVERIFY(mainWindow.findChildren<gui::HelpWindow*>().isEmpty());
        QCOMPARE(prompt.shown.size(), std::size_t{1});
        QVERIFY2(QString::fromStdString(prompt.shown[0]).contains(missing), prompt.shown[0].c_str());
        // A folder in the page's place is no page either.
        QVERIFY(QDir(folder.path()).mkdir("Korvan.html"));
        gui::HelpWindow help;
        // openPage also rejects a folder and adds a second message naming the path.
        QVERIFY(!help.openPage(missing, prompt));
        QCOMPARE(prompt.shown.size(), std::size_t{2});
        QVERIFY(QString::fromStdString(prompt.shown[1]).contains(missing));
    }

    // The installed guide is one page: every link of its contents leads to a place in it,
    // and it names nothing outside itself.
    void helpPageIsSelfContained() {
        const QString page = textOf(installed("Korvan.html"));
        QVERIFY(page.contains("<title>Korvan user guide</title>"));
        QSet<QString> places;
        // Collects every id or name attribute value as a place that a fragment link may point to.
        for (const auto& match : QRegularExpression(R"re((?:id|name)="([^"]+)")re").globalMatch(page))
            places.insert(match.captured(1));
        int links = 0;
        for (const auto& match : QRegularExpression(R"re(href="([^"]*)")re").globalMatch(page)) {
            const QString target = match.captured(1);
            // Every link must be a fragment whose target is one of the places collected above; the
            // failure message names the link.
            QVERIFY2(target.startsWith('#'), qPrintable(target));
            QVERIFY2(places.contains(target.mid(1)), qPrintable(target));
            ++links;
        }
        QVERIFY(links > 20);
        // No embedded sources, style sheet links or CSS url() references, so the page loads
        // nothing else.
        QVERIFY(!page.contains("src="));
        QVERIFY(!page.contains("<link"));
        QVERIFY(!page.contains("url("));
    }

    void helpPageReadsInARichTextView() {
        QTextBrowser view;
        // Rendered from the installed file, each listed heading must appear in the plain text.
        view.setSource(QUrl::fromLocalFile(installed("Korvan.html")));
        const QString text = view.toPlainText();
        for (const char* heading : {"Korvan user guide", "Auto Mapping", "Conflict Detection", "Download",
                                    "Serial Debugging Assistant", "Troubleshooting"})
            QVERIFY2(text.contains(QLatin1String(heading)), heading);
    }

    void aboutBoxShowsNameVersionMakerAndPicture() {
        gui::AboutBox box(installed("TrevikCompany.png"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About Korvan"));
        const QStringList texts = labelTexts(box);
        QVERIFY(texts.contains("Korvan"));
        QVERIFY(texts.contains("Trevik Automation"));
        // One label must read Version followed by three dot-separated numbers and nothing else.
        QVERIFY(!texts.filter(QRegularExpression(R"(^Version \d+\.\d+\.\d+$)")).isEmpty());
        QVERIFY(box.pictureArea()->hasPicture());
        QCOMPARE(box.pictureArea()->picture().format(), QImage::Format_ARGB32_Premultiplied);
        // Every label, push button and the picture area must carry an accessible name; a failure
        // names the widget's class.
        for (const QWidget* widget : box.findChildren<QWidget*>()) {
            if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QPushButton*>(widget) ||
                widget == box.pictureArea())
                QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
        }
        QCOMPARE(box.okButton()->accessibleName(), QStringLiteral("OK"));
    }

    // Each colour is scaled by its alpha, and the picture is blended over the dialog: a
    // transparent pixel shows the dialog's own background.
    void pictureIsDrawnWithItsAlpha() {
        QTemporaryDir folder;
        const QString path = folder.filePath("TrevikCompany.png");
        // 40 by 20 pixels: the left half is fully transparent, and the right half is (200, 100,
        // 50) at alpha 128.
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 0, 0, 0));
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixel(x, y, qRgba(200, 100, 50, 128));
        QVERIFY(picture.save(path));

        gui::AboutBox box(path);
        // Stored premultiplied: red is 200 * 128 / 255 = 100, green 50 and blue 25, each within
        // one for rounding.
        const QRgb stored = box.pictureArea()->picture().pixel(30, 10);
        QCOMPARE(qAlpha(stored), 128);
        QVERIFY(qAbs(qRed(stored) - 200 * 128 / 255) <= 1);
        QVERIFY(qAbs(qGreen(stored) - 100 * 128 / 255) <= 1);
        QVERIFY(qAbs(qBlue(stored) - 50 * 128 / 255) <= 1);

        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage drawn = box.pictureArea()->grab().toImage();
        // The area takes the picture's own size.
        QCOMPARE(box.pictureArea()->size(), QSize(40, 20));
        // A pixel in the transparent half shows exactly the dialog's window colour.
        QCOMPARE(QColor(drawn.pixel(5, 10)), box.palette().color(QPalette::Window));
        const QColor blended(drawn.pixel(30, 10));
        const QColor under = box.palette().color(QPalette::Window);
        // Alpha 128 over the background: for a background red of 240, (200 * 128 + 240 * 127) /
        // 255 = 219. Two levels of rounding are allowed.
        QVERIFY(qAbs(blended.red() - (200 * 128 + under.red() * 127) / 255) <= 2);
    }

    void aboutBoxCopesWithoutThePicture() {
        // A picture path that does not exist leaves the box without a picture, yet it still shows,
        // paints and keeps its labels.
        gui::AboutBox box(QStringLiteral("/nonexistent/TrevikCompany.png"));
        QVERIFY(!box.pictureArea()->hasPicture());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(!box.grab().isNull());
        QVERIFY(labelTexts(box).contains("Trevik Automation"));
    }

    // Help / About runs the box modally; OK closes it.
    void showAboutBoxIsModalAndClosesWithOk() {
        QWidget parent;
        bool seen = false;
        // Fires from inside the modal loop that showAboutBox starts, where the box is the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<gui::AboutBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = true;
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        });
        // If OK fails to close the box, the watchdog closes whatever is modal after 10 seconds, so
        // the test cannot hang.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start(10000);
        gui::showAboutBox(&parent);
        QVERIFY(seen);
        // A still-running watchdog shows that OK closed the box, not the watchdog.
        QVERIFY(watchdog.isActive());
    }
};

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(HelpAndAboutTest)
#include "help_and_about_test.moc"
