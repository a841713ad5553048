// View / "Link Trace" against vela-sim: a download from the Tool menu shows live in the pane,
// which filters, pauses, clears and saves what it shows as a capture file.
#include "../shell/ModalDriver.h"
#include "../shell/WindowFixture.h"
#include "SearchDriving.h"
#include "TransferFixture.h"
#include "gateway/CDlgupdown.h"
#include "gateway/LinkTracePane.h"
#include "link/TcpGatewayLink.h"
#include "model/COrlaItem.h"
#include "support/CaptureReading.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace korvan;
using gui::LinkTraceModel;
using gui::LinkTracePane;

namespace {

QAction* viewAction(QMainWindow& window, const QString& text) {
    for (QAction* menu : window.menuBar()->actions())
        if (menu->text() == QStringLiteral("View(&V)"))
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

QStringList shownDescriptions(const LinkTracePane& pane) {
    QStringList texts;
    const QAbstractItemModel* shown = pane.table()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        texts << shown->index(row, LinkTraceModel::Description).data().toString();
    return texts;
}

// A picture of the window for the record when KORVAN_SHOT_DIR names a folder.
void keepPicture(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("KORVAN_SHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(folder + QLatin1Char('/') + name);
}

} // namespace

class LinkTraceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDownloadShowsLiveAndIsSavedAsACapture() {
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela1hTcp));
        test::WindowFixture fixture(GatewayModel::Vela1hTcp);
        fixture.window->resize(1400, 900);
        fixture.window->show();
        QAction* showTrace = viewAction(*fixture.window, QStringLiteral("Link Trace(&K)"));
        QVERIFY(showTrace != nullptr);
        QVERIFY(!fixture.window->traceDock()->isVisible());
        showTrace->trigger();
        QVERIFY(fixture.window->traceDock()->isVisible());
        LinkTracePane& pane = *fixture.window->tracePane();
        pane.clearButton()->click();

        fixture.core().link = run.settings();
        fixture.core().state.gatewayIp = "127.0.0.1";
        fixture.core().state.directAddress = true;
        fixture.core().product.networkBus().ethernetItems().at(1)->setValue("127.0.0.1");
        // The download alone: no backup before it and no verify after it, so that the rows
        // taken below are the whole trace the capture saves.
        const test::ModalDriver driver(
            [](QWidget* opened) {
                if (auto* dialog = qobject_cast<gui::CDlgupdown*>(opened)) {
                    dialog->backUpBox()->setChecked(false);
                    dialog->verifyBox()->setChecked(false);
                }
                test::signInThenPressOk(opened);
            },
            30000);
        fixture.actions().download->trigger();
        QVERIFY(run.letters("tcp").find('C') != std::string::npos);

        // The rows come in batches from the pane's timer: the search, the network side's block,
        // the channel frames, every one described and none failed.
        QTRY_VERIFY_WITH_TIMEOUT(
            shownDescriptions(pane).filter(QStringLiteral("identity answer")).size() == 1, 5000);
        // The dialog has closed, so the whole download is recorded: take what the timer has not.
        pane.takeRows();
        const QStringList texts = shownDescriptions(pane);
        QVERIFY(texts.filter(QStringLiteral("search request")).size() >= 1);
        QVERIFY(texts.filter(QStringLiteral("search answer: Vela-1H-TCP, 127.0.0.1")).size() >= 1);
        QVERIFY(texts.filter(QStringLiteral("channel frame 'C', channel 1")).size() == 1);
        QVERIFY(texts.filter(QStringLiteral("channel frame acknowledged, channel 1")).size() == 1);
        for (const QString& text : texts)
            QVERIFY2(!text.contains(QLatin1Char('[')), qPrintable(text));
        const QModelIndex first = pane.table()->model()->index(0, LinkTraceModel::Direction);
        QCOMPARE(first.data().toString(), QStringLiteral("sent"));
        QCOMPARE(pane.table()->model()->index(0, LinkTraceModel::Link).data().toString().left(4),
                 QStringLiteral("UDP "));
        keepPicture(*fixture.window, QStringLiteral("i21-link-trace-download.png"));

        // Filters: by link, then by text.
        pane.linkFilter()->setCurrentText(QStringLiteral("Serial"));
        QCOMPARE(pane.table()->model()->rowCount(), 0);
        pane.linkFilter()->setCurrentText(QStringLiteral("UDP"));
        QVERIFY(pane.table()->model()->rowCount() >= 2);
        QCOMPARE(shownDescriptions(pane).filter(QStringLiteral("search")).size(),
                 pane.table()->model()->rowCount());
        pane.linkFilter()->setCurrentIndex(0);
        QTest::keyClicks(pane.textFilter(), QStringLiteral("channel frame"));
        QCOMPARE(pane.table()->model()->rowCount(), 2);
        keepPicture(*fixture.window, QStringLiteral("i21-link-trace-filtered.png"));
        pane.textFilter()->clear();
        QCOMPARE(pane.table()->model()->rowCount(), texts.size());

        // Save as capture: the same pcap korvanctl --trace writes; a folder that is not there
        // is named in red and nothing is written.
        const test::TempDir folder;
        const QString nowhere = QString::fromStdString(folder.file("no-folder/pane.pcap"));
        pane.setSaveChooser([nowhere](QWidget*) { return nowhere; });
        pane.saveButton()->click();
        QVERIFY2(pane.statusLabel()->text().startsWith(QStringLiteral("Cannot save ") + nowhere),
                 qPrintable(pane.statusLabel()->text()));
        const QString path = QString::fromStdString(folder.file("pane.pcap"));
        pane.setSaveChooser([path](QWidget*) { return path; });
        pane.saveButton()->click();
        QVERIFY(pane.statusLabel()->text().contains(path));
        const test::Capture capture = test::readCapture(path.toStdString());
        QCOMPARE(QString::fromStdString(capture.error), QString());
        int withData = 0;
        for (const test::CapturedPacket& packet : capture.packets)
            withData += packet.payload.empty() ? 0 : 1;
        QCOMPARE(withData, texts.size());

        // Paused, nothing new is taken; cleared, nothing is left.
        pane.pauseButton()->click();
        QCOMPARE(pane.pauseButton()->text(), QStringLiteral("Resume"));
        {
            TcpGatewayLink link(run.settings());
            LinkRequest request;
            request.frame = {0x05, 0x01, 0x00, 0x06};
            request.tcpAnswerLength = 20;
            QVERIFY(!link.exchange(request).failed());
        }
        pane.takeRows();
        QCOMPARE(pane.table()->model()->rowCount(), texts.size());
        pane.pauseButton()->click();
        pane.clearButton()->click();
        QCOMPARE(pane.table()->model()->rowCount(), 0);
        QVERIFY(pane.statusLabel()->text().startsWith(QStringLiteral("0 frames")));
    }

    void aFailedCheckIsShownInRed() {
        sim::FaultPlan faults;
        faults.badChecksumAt = 1;
        test::SimulatorRun run(test::simulatorFor(GatewayModel::Vela3hTcp, faults));
        LinkTrace trace;
        LinkTracePane pane(trace);
        pane.resize(1200, 300);
        pane.show();
        {
            const os::RecorderAttachment attached(&trace);
            TcpGatewayLink link(run.settings());
            LinkRequest request;
            request.frame = {0x45, 0x01, 0x00, 0x46}; // clear errors: answered by its echo
            request.tcpAnswerLength = 15;
            QVERIFY(!link.exchange(request).failed());
        }
        pane.takeRows();
        QCOMPARE(pane.table()->model()->rowCount(), 2);
        const QModelIndex answer = pane.table()->model()->index(1, LinkTraceModel::Description);
        QVERIFY2(answer.data().toString().contains(QStringLiteral("[checksum ")),
                 qPrintable(answer.data().toString()));
        QCOMPARE(answer.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(
            !pane.table()->model()->index(0, LinkTraceModel::Description).data(Qt::ForegroundRole).isValid());
        keepPicture(pane, QStringLiteral("i21-link-trace-red.png"));
    }
};

QTEST_MAIN(LinkTraceTest)
#include "link_trace_test.moc"
