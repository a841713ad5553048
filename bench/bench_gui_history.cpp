// Undo and redo on the largest project the gateway takes, in the tree pane and the parameter
// grid: a value typed into the grid and its undo, each until the views show the result; Auto
// Mapping and its undo, likewise; and what the history keeps after 200 value edits. Exits
// non-zero when a goal is missed: an edit or an undo below 5 ms at the median and never above
// 16 ms (one frame), Auto Mapping's undo at most 1.5 times Auto Mapping, the history below
// 1 MiB after the 200 edits.
//
// Times are the processor time of the user-interface thread (on a shared machine the wall
// clock of so short a piece of work mostly measures waiting for a processor); both are printed.
#include "BenchTiming.h"
#include "ProjectViews.h"
#include "app/ProjectHistory.h"
#include "model/CHartbus.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "project/ParameterGridModel.h"
#include "project/ParameterGridView.h"
#include "project/ProjectTreeModel.h"
#include "project/ProjectTreePane.h"
#include "shell/Session.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
#endif

using korvan::bench::largest;
using korvan::bench::median;
using korvan::bench::threadProcessorMs;

namespace {

struct Times {
    std::vector<double> wall;
    std::vector<double> processor;
};

template <class Work> void measure(Times& times, Work&& work) {
    const double processor = threadProcessorMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    times.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    times.processor.push_back(threadProcessorMs() - processor);
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace korvan;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    test::ScriptedPrompt prompt;
    gui::Session session(prompt);
    session.start(GatewayModel::Vela3hTcp);
    session.document.newProject();
    test::fillMaximalProject(session.product);
    session.document.history().reset();
    bench::ProjectViews views(session);
    gui::ProjectTreePane* pane = views.pane;
    gui::ParameterGridView* grid = views.grid;
    pane->rebuild(false);
    QApplication::processEvents();

    ProjectHistory& history = session.document.history();
    // As Edit / Undo does it: the grid lets go, the tree is built again and shows the item.
    const auto undo = [&] {
        grid->clear();
        history.undo();
        pane->showTag(history.focus());
        QApplication::processEvents();
    };
    bool asExpected = true;

    // A value typed into the grid of each command of the middle channel, then undone. An
    // undo builds the tree again, so its indexes are taken afresh each time.
    const auto channelIndex = [&] { return pane->model()->index(2, 0); };
    const auto nodeIndex = [&](int n) { return pane->model()->index(n, 0, channelIndex()); };
    Times edits;
    Times undos;
    const int delayRow = static_cast<int>(channel_item::DelayBetweenPolls);
    for (int n = 0; n < pane->model()->rowCount(channelIndex()); ++n) {
        for (int c = 0; c < pane->model()->rowCount(nodeIndex(n)); ++c) {
            pane->treeView()->setCurrentIndex(pane->model()->index(c, 0, nodeIndex(n)));
            QApplication::processEvents();
            QTableView* table = grid->table();
            table->setFocus();
            // "Memory Starting Address of Sending Data", which every command of the project offers.
            table->setCurrentIndex(grid->gridModel()->index(2, gui::ParameterGridModel::ValueColumn));
            measure(edits, [&] {
                QTest::keyClick(table, Qt::Key_F2);
                grid->editBox()->setText(QString::number(3002 + 2 * c));
                QTest::keyClick(grid->editBox(), Qt::Key_Return);
                QApplication::processEvents();
            });
            asExpected &= history.canUndo();
            measure(undos, undo);
            asExpected &= !history.canUndo();
        }
    }

    // Auto Mapping as the window runs it, then its undo.
    Times mappings;
    Times mappingUndos;
    for (int run = 0; run < 7; ++run) {
        measure(mappings, [&] {
            pane->selectFirstItem();
            prompt.answerNext(Answer::Yes);
            asExpected &= session.document.autoMapping();
            QApplication::processEvents();
        });
        asExpected &= history.undoText() == "Undo Auto Mapping";
        measure(mappingUndos, undo);
    }

    // What the history keeps after 200 value edits of one channel parameter.
    history.reset();
    pane->treeView()->setCurrentIndex(channelIndex());
    QApplication::processEvents();
    const std::size_t heapBefore = heapInUse();
    for (int i = 0; i < 200; ++i) {
        session.grid.clickCell(delayRow, 1);
        session.grid.commitText(std::to_string(300 + i));
    }
    const std::size_t kept = history.memoryBytes();
    const double heapGrowth = static_cast<double>(heapInUse()) - static_cast<double>(heapBefore);
    asExpected &= history.stepCount() == 200;

    const double editMedian = median(edits.processor);
    const double undoMedian = median(undos.processor);
    const bool editsMet = editMedian < 5.0 && undoMedian < 5.0 && largest(edits.processor) <= 16.0 &&
                          largest(undos.processor) <= 16.0;
    const double mappingRatio = median(mappingUndos.processor) / median(mappings.processor);
    const bool mappingMet = mappingRatio <= 1.5;
    const bool memoryMet = kept < 1024 * 1024;
    double load[1] = {0};
    static_cast<void>(::getloadavg(load, 1));
    std::printf("maximal project: 3 channels x 15 nodes, 768 commands; %zu edits; load average %.1f\n",
                edits.processor.size(), load[0]);
    std::printf("value edit in the grid, processor, median / largest  %7.2f / %7.2f ms  (wall %.2f / %.2f)\n",
                editMedian, largest(edits.processor), median(edits.wall), largest(edits.wall));
    std::printf("its undo, shown, processor, median / largest         %7.2f / %7.2f ms  (wall %.2f / %.2f)  goal < 5 / <= 16  %s\n",
                undoMedian, largest(undos.processor), median(undos.wall), largest(undos.wall),
                editsMet ? "met" : "MISSED");
    std::printf("Auto Mapping, processor, median                      %7.2f ms  (wall %.2f)\n",
                median(mappings.processor), median(mappings.wall));
    std::printf("its undo, shown, processor, median                   %7.2f ms  (wall %.2f)\n",
                median(mappingUndos.processor), median(mappingUndos.wall));
    std::printf("ratio undo / Auto Mapping                            %7.2f     goal <= 1.5  %s\n", mappingRatio,
                mappingMet ? "met" : "MISSED");
    std::printf("history after 200 value edits                        %7.1f KiB (heap grew %.1f KiB)  goal < 1024 KiB  %s\n",
                static_cast<double>(kept) / 1024.0, heapGrowth / 1024.0, memoryMet ? "met" : "MISSED");
    if (!asExpected) {
        std::printf("the edits or their undo did not show as expected\n");
        return 1;
    }
    return editsMet && mappingMet && memoryMet ? 0 : 1;
}
