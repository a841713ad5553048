// Every dialog and tool window opens centred over the main window.
#include "WindowFixture.h"
#include "gateway/CDlgupdown.h"
#include "mapping/CommandSelection.h"
#include "mapping/CommandSelectionDialog.h"
#include "model/COrlaNode.h"
#include "network/CEthernetConfig.h"
#include "shell/CDlgSelectMode.h"
#include "support/WindowCentring.h"
#include "tools/CDlgDiagnose.h"
#include "tools/ConverterWindow.h"

#include <QScreen>
#include <QTest>
#include <functional>

using namespace korvan;

namespace {

// Within a few pixels: the two centres are rounded from odd sizes.
bool centredOver(const QWidget* window, const QWidget* main) {
    // Compares the centres of the frame geometries, decorations included, and allows 2 px on each
    // axis. For example, main centre (640, 400) and window centre (642, 399) pass, while (643,
    // 400) fails.
    const QPoint offset = window->frameGeometry().center() - main->frameGeometry().center();
    return std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2;
}

// Builds the failure message, such as "100,80 320x200 over 20,30 1880x1040".
QString where(const QWidget* window, const QWidget* main) {
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return text(window->frameGeometry()) + QStringLiteral(" over ") + text(main->frameGeometry());
}

} // namespace

// Needed so GatewayModel can be a QTest data column and be read by QFETCH.
Q_DECLARE_METATYPE(korvan::GatewayModel)

class WindowCentringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every test, so every window shown afterwards goes through the installed
    // centring.
    void initTestCase() { gui::installWindowCentring(); }

    void dialogsAndToolWindowsOpenOverTheMainWindow_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Select Mode", "Select the command", "Ethernet configuration",
                                 "Packed ASCII converter", "Diagnose"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Opens one dialog or tool window per data row over a shown main window and checks that their
    // centres match.
    void dialogsAndToolWindowsOpenOverTheMainWindow() {
        QFETCH(QString, name);
        test::WindowFixture f(GatewayModel::Vela3hTcp);
        gui::CMainFrame* main = f.window.get();
        // The main window takes most of the screen, as it opens maximised; a window the
        // system placed by itself would sit at the screen's corner.
        const QRect screen = main->screen()->availableGeometry();
        // For example, a 1920x1080 available area at 0,0 gives a main window at 20,30 with size
        // 1880x1040.
        main->setGeometry(screen.adjusted(20, 30, -20, -10));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        // Declared before owned, so the dialog built from them is destroyed first when the slot
        // ends.
        ObjectRegistries registries;
        COrlaNode node;
        CommandSelection selection(node, 0);
        std::unique_ptr<QWidget> owned;
        QWidget* window = nullptr;
        if (name == QStringLiteral("Select Mode"))
            owned = std::make_unique<gui::CDlgSelectMode>(f.core().state, main);
        else if (name == QStringLiteral("Select the command"))
            owned = std::make_unique<gui::CommandSelectionDialog>(selection, f.prompt(), main);
        else if (name == QStringLiteral("Ethernet configuration"))
            owned = std::make_unique<gui::CEthernetConfig>(f.core().state, main);
        else if (name == QStringLiteral("Diagnose"))
            window = main->diagnoseWindow();
        else
            window = main->findChildren<gui::ConverterWindow*>().value(0);
        if (owned)
            window = owned.get();
        QVERIFY(window);
        // Small enough to be centred anywhere on the screen.
        window->resize(std::min(window->sizeHint().width(), screen.width() / 2),
                       std::min(window->sizeHint().height(), screen.height() / 2));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(centredOver(window, main), qPrintable(where(window, main)));
        // Hidden so the window is not left showing after this row.
        window->hide();
    }

    // The gateway search and the serial port dialog open before the download dialog shows.
    void theDownloadsChoosersOpenOverTheMainWindow_data() {
        QTest::addColumn<GatewayModel>("model");
        QTest::newRow("gateway search") << GatewayModel::Vela3hTcp;
        QTest::newRow("serial port") << GatewayModel::Vela3hRtu;
    }

    void theDownloadsChoosersOpenOverTheMainWindow() {
        QFETCH(GatewayModel, model);
        test::WindowFixture f(model);
        gui::CMainFrame* main = f.window.get();
        main->setGeometry(main->screen()->availableGeometry().adjusted(20, 30, -20, -10));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        gui::CDlgupdown transfer(f.core(), gui::TransferDirection::Download, main);
        bool shown = false;
        bool centred = false;
        QString placed;
        const auto chooser = [&](gui::Session&, QWidget* parent) {
            QDialog chosen(parent);
            chosen.resize(320, 200);
            chosen.show();
            shown = QTest::qWaitForWindowExposed(&chosen);
            centred = centredOver(&chosen, main);
            placed = where(&chosen, main);
            return false;
        };
        gui::CDlgupdown::Choosers choosers;
        choosers.gateway = chooser;
        choosers.serialPort = chooser;
        QVERIFY(!transfer.prepare(choosers));
        QVERIFY(shown);
        QVERIFY2(centred, qPrintable(placed));
    }
};

// Creates the application and runs the slots; the moc include serves the Q_OBJECT class in this
// file.
QTEST_MAIN(WindowCentringTest)
#include "window_centring_test.moc"
