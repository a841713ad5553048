// The Modbus View updating every 100 ms while its gateway has gone silent, on the offscreen
// platform: vela-sim answers the first scans of the maximal project's map, then its loop stops
// with its port still open, so every later read waits for its whole time-out. A zero-length
// timer on the user-interface thread records the longest gap between its ticks (the probe of
// bench_gui_transfer); goal below 50 ms. Baselines of the same run: the probe alone with no
// window (what the shared machine's scheduling costs), and the view against the answering
// simulator.
//
// usage: bench_gui_modbus [SECONDS]   (default 5 for each phase)
#include "SessionFixture.h"
#include "TransferFixture.h"
#include "VelaSimulator.h"
#include "model/CProductTarn.h"
#include "support/SampleProjects.h"
#include "tools/ModbusViewWindow.h"
#include "tools/ModbusValueModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace korvan;

constexpr int gapGoalMs = 50;

struct Phase {
    qint64 longestGapMs = 0;
    long ticks = 0;
    int scans = 0;
};

Phase watch(gui::ModbusViewWindow* view, int seconds) {
    Phase phase;
    QMetaObject::Connection connection;
    if (view)
        connection = QObject::connect(view, &gui::ModbusViewWindow::scanShown, [&phase] { ++phase.scans; });
    {
        const test::TickWatch probe;
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        phase.longestGapMs = probe.longestGapMs();
        phase.ticks = probe.ticks();
    }
    if (view)
        QObject::disconnect(connection);
    return phase;
}

void print(const char* name, int seconds, const Phase& phase) {
    std::printf("%-28s %d s: longest gap %lld ms (goal < %d), %ld ticks, %d scans shown\n", name, seconds,
                static_cast<long long>(phase.longestGapMs), gapGoalMs, phase.ticks, phase.scans);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    sim::SimOptions options;
    options.model = GatewayModel::Vela3hTcp;
    options.lifetimeMs = 10 * 60 * 1000;
    sim::VelaSimulator simulator(options);
    std::string reason;
    if (!simulator.start(reason)) {
        std::fprintf(stderr, "vela-sim: %s\n", reason.c_str());
        return 1;
    }
    std::thread serving([&] { simulator.run(); });

    test::SessionFixture fixture(GatewayModel::Vela3hTcp);
    test::fillMaximalProject(fixture.session.product);
    fixture.session.state.gatewayIp = "127.0.0.1";
    int code = 0;
    print("probe alone, no window", seconds, watch(nullptr, seconds));
    {
        gui::ModbusViewWindow view(fixture.session);
        view.setLibraryFolder(KORVAN_BIN_DIR);
        view.present();
        view.portSpin()->setValue(simulator.configurationPort());
        view.intervalSpin()->setValue(100);
        view.start();
        // The first scan's rows are there before the watch starts; one of them is drawn.
        QSignalSpy firstScan(&view, &gui::ModbusViewWindow::scanShown);
        firstScan.wait(10000);
        std::printf("Modbus View, maximal project (%d rows), every 100 ms\n", view.rows()->rowCount());
        view.table()->selectRow(1);
        const Phase answering = watch(&view, seconds);
        print("  simulator answering", seconds, answering);

        simulator.stop(); // the port stays open and takes connections; nothing answers
        serving.join();
        const Phase silent = watch(&view, seconds);
        print("  simulator silent", seconds, silent);
        std::printf("  status: %s\n", view.statusLabel()->text().toStdString().c_str());
        QElapsedTimer closing;
        closing.start();
        view.close();
        code = silent.longestGapMs < gapGoalMs ? 0 : 1;
        std::printf("  closing %.1f ms (waits for the read in flight)\n",
                    static_cast<double>(closing.nsecsElapsed()) / 1e6);
    }
    return code;
}
