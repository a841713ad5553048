// Opens the largest project the gateway takes in the tree pane and the parameter grid and
// compares the cost with the core's bare load of the same file, measured in the same run;
// then changes the tree selection to every command of that project, each change until the
// grid shows the command's rows and the window has painted them. Exits non-zero when a goal
// is missed: opening at most 1.5 times the bare load; a selection change below 5 ms at the
// median and never above 16 ms (one frame).
//
// A selection change is judged by the processor time of the user-interface thread: on a
// shared machine the wall-clock time of so short a piece of work mostly measures how long
// the thread waited for a processor. Both are printed.
#include "BenchTiming.h"
#include "ProjectViews.h"
#include "model/CProductTarn.h"
#include "project/ParameterGridModel.h"
#include "project/ParameterGridView.h"
#include "project/ProjectTreeModel.h"
#include "project/ProjectTreePane.h"
#include "projectfile/ProjectFile.h"
#include "shell/Session.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

using korvan::bench::largest;
using korvan::bench::median;
using korvan::bench::medianMs;
using korvan::bench::threadProcessorMs;

#if defined(__SANITIZE_ADDRESS__)
// In a sanitizer build the address sanitizer's quarantine of freed memory (256 MiB) is
// recycled in one batch every few hundred selection changes, a 20 ms stall that is not the
// program's work; a smaller quarantine recycles in small steps.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
#endif

namespace {

struct Times {
    double wall = 0;
    double processor = 0;
};

template <class Work> Times measure(Work&& work) {
    const double processor = threadProcessorMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            threadProcessorMs() - processor};
}

std::vector<QModelIndex> commandIndexes(const korvan::gui::ProjectTreeModel& model) {
    std::vector<QModelIndex> commands;
    for (int c = 0; c < model.rowCount(); ++c) {
        const QModelIndex channel = model.index(c, 0);
        for (int n = 0; n < model.rowCount(channel); ++n) {
            const QModelIndex node = model.index(n, 0, channel);
            for (int i = 0; i < model.rowCount(node); ++i)
                commands.push_back(model.index(i, 0, node));
        }
    }
    return commands;
}

QString firstName(const korvan::gui::ParameterGridView& grid) {
    return grid.gridModel()->index(0, 0).data().toString();
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace korvan;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = 11;
    char folder[] = "/tmp/korvan-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return 1;
    const std::string path = std::string(folder) + "/maximal.xml";
    {
        CProductTarn maximal;
        maximal.build(GatewayModel::Vela3hTcp);
        test::fillMaximalProject(maximal);
        if (!saveToFile(maximal, path).ok)
            return 1;
    }

    test::ScriptedPrompt prompt;
    gui::Session session(prompt);
    session.start(GatewayModel::Vela3hTcp);
    bench::ProjectViews views(session);
    QWidget& window = views.window;
    gui::ProjectTreePane* pane = views.pane;
    gui::ParameterGridView* grid = views.grid;
    QApplication::processEvents();

    bool asExpected = true;
    CProductTarn bare;
    bare.build(GatewayModel::Vela3hTcp);
    const double bareLoad = medianMs(runs, [&] { asExpected &= loadFromFile(bare, prompt, path).ok(); });
    // As after File / Open: until the tree is built and expanded and the grid shows the
    // first item, painted.
    const double open = medianMs(runs, [&] {
        asExpected &= session.document.openProject(path);
        grid->clear();
        pane->resetSelection();
        pane->rebuild(true);
        pane->selectFirstItem();
        asExpected &= firstName(*grid) == QStringLiteral("Mode");
        window.repaint();
    });

    // The window gives back what the opens replaced once its event loop is idle again, before
    // the engineer's next click.
    QApplication::processEvents();
    const std::vector<QModelIndex> commands = commandIndexes(*pane->model());
    asExpected &= commands.size() == 768;
    std::vector<double> wall;
    std::vector<double> processor;
    for (const QModelIndex& command : commands) {
        const Times times = measure([&] {
            pane->treeView()->selectionModel()->setCurrentIndex(command, QItemSelectionModel::ClearAndSelect);
            asExpected &= firstName(*grid) == QStringLiteral("Configuration Mode");
            // The repaint of what changed, as the event loop does it next.
            QApplication::processEvents();
        });
        wall.push_back(times.wall);
        processor.push_back(times.processor);
    }

    const double ratio = open / bareLoad;
    const bool openMet = ratio <= 1.5;
    const bool selectMet = median(processor) < 5.0 && largest(processor) <= 16.0;
    double load[1] = {0};
    static_cast<void>(::getloadavg(load, 1));
    std::printf("maximal project: 3 channels x 15 nodes, %zu commands; load average %.1f\n", commands.size(),
                load[0]);
    std::printf("bare load (loadFromFile)                          %8.2f ms\n", bareLoad);
    std::printf("open in the views (open, reset, rebuild, select)  %8.2f ms\n", open);
    std::printf("ratio views / bare load                           %8.2f     goal <= 1.5  %s\n", ratio,
                openMet ? "met" : "MISSED");
    std::printf("selection change, processor time, median          %8.2f ms  goal < 5\n", median(processor));
    std::printf("selection change, processor time, largest         %8.2f ms  goal <= 16   %s\n",
                largest(processor), selectMet ? "met" : "MISSED");
    std::printf("selection change, wall clock, median              %8.2f ms\n", median(wall));
    std::printf("selection change, wall clock, largest             %8.2f ms\n", largest(wall));
    std::remove(path.c_str());
    ::rmdir(folder);
    if (!asExpected) {
        std::printf("the project did not open or show as expected\n");
        return 1;
    }
    return openMet && selectMet ? 0 : 1;
}
