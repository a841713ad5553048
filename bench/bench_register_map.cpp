// Rebuilding the register map of the largest project the gateway takes (three channels, 256
// Advanced commands each with 26 segments, laid out by automatic mapping), as the Register Map
// pane does after every edit: the core's map on its own, then the pane's whole rebuild (the
// map, the poll budgets, both tables, both models and their views) on the offscreen platform.
// The baseline is the download pre-check of the same project, measured in the same run.
// Exits non-zero when the pane's rebuild misses one frame, 16 ms, at the median.
//
// Times are the processor time of the user-interface thread (on a shared machine the wall
// clock of so short a piece of work mostly measures waiting for a processor); both are printed.
#include "BenchTiming.h"
#include "mapping/AutoMapping.h"
#include "mapping/ConflictCheck.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapModel.h"
#include "mapping/RegisterMapPane.h"
#include "model/CProductTarn.h"
#include "shell/Session.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <vector>

using korvan::bench::largest;
using korvan::bench::median;
using korvan::bench::threadProcessorMs;

namespace {

constexpr double frameMs = 16.0;
constexpr int runs = 21;

struct Times {
    std::vector<double> wall;
    std::vector<double> processor;
};

template <class Work> Times measure(Work&& work) {
    Times times;
    for (int i = 0; i < runs; ++i) {
        const double processor = threadProcessorMs();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        times.processor.push_back(threadProcessorMs() - processor);
    }
    return times;
}

void print(const char* what, const Times& times) {
    std::printf("%-34s median %8.3f ms, worst %8.3f ms (wall: median %8.3f, worst %8.3f)\n", what,
                median(times.processor), largest(times.processor), median(times.wall), largest(times.wall));
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvan;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    test::ScriptedPrompt prompt;
    gui::Session session(prompt);
    session.start(GatewayModel::Vela3hTcp);
    test::fillMaximalProject(session.product);
    prompt.answerNext(Answer::Yes);
    if (!autoMapAddresses(session.product, prompt))
        return 1;

    bool conflict = false;
    std::size_t values = 0;
    const Times baseline = measure([&] { conflict |= hasMappingConflict(session.product); });
    const Times map = measure([&] { values = buildRegisterMap(session.product).values.size(); });

    gui::RegisterMapPane pane(session);
    pane.resize(1200, 400);
    pane.show();
    pane.rebuild(); // the views' first fill sizes their columns
    const Times rebuild = measure([&] { pane.rebuild(); });
    if (conflict) {
        std::puts("unexpected conflict in the automatically mapped project");
        return 1;
    }

    std::printf("values: %zu, registers: %d, warnings: %d\n", values, pane.registersModel()->rowCount(),
                static_cast<int>(pane.valuesModel()->warnings().size()));
    print("hasMappingConflict (baseline):", baseline);
    print("buildRegisterMap:", map);
    print("Register Map pane rebuild:", rebuild);
    std::printf("target: the pane's rebuild below %.0f ms (one frame) at the median\n", frameMs);
    std::printf("ratio map/baseline: %.1f, pane rebuild/baseline: %.1f\n",
                median(map.processor) / median(baseline.processor),
                median(rebuild.processor) / median(baseline.processor));
    return median(rebuild.processor) < frameMs ? 0 : 2;
}
