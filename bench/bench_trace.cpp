// The cost of recording every exchange: the maximal project's download to vela-sim over
// loopback TCP without a recorder and with one attached (the trace korvanctl --trace and the
// Link Trace pane keep), alternately in the same run, then the capture file written from it.
// The figure is the median traced time divided by the median untraced time (goal at most 1.01);
// beside it the same ratio of the processor time the downloading thread used, which the waits
// of the protocol and a busy machine do not blur.
//
// usage: bench_trace [ROUNDS]   (default 2; each download takes some seconds)
#include "BenchTiming.h"
#include "VelaSimulator.h"
#include "link/ConfigurationDownload.h"
#include "link/TcpGatewayLink.h"
#include "model/CProductTarn.h"
#include "os/CaptureFile.h"
#include "os/TraceLog.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace korvan;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    sim::SimOptions options;
    options.model = GatewayModel::Vela3hTcp;
    options.lifetimeMs = 30 * 60 * 1000;
    sim::VelaSimulator simulator(options);
    std::string reason;
    if (!simulator.start(reason)) {
        std::fprintf(stderr, "vela-sim: %s\n", reason.c_str());
        return 1;
    }
    std::thread thread([&] { simulator.run(); });

    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    test::fillMaximalProject(product);
    LinkSettings settings;
    settings.host = "127.0.0.1";
    settings.configurationPort = simulator.configurationPort();
    settings.managementPort = simulator.managementPort();

    bool ok = true;
    std::vector<double> plain;
    std::vector<double> traced;
    std::vector<double> plainProcessor;
    std::vector<double> tracedProcessor;
    auto download = [&](std::vector<double>& wall, std::vector<double>& processor) {
        TcpGatewayLink link(settings);
        test::ScriptedPrompt prompt; // the reset question is answered No
        ConfigurationDownload run(product, link, prompt);
        const auto began = Clock::now();
        const double processorBegan = bench::threadProcessorMs();
        ok = succeeded(run.downloadAll().code) && ok;
        processor.push_back(bench::threadProcessorMs() - processorBegan);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    };

    std::vector<os::KeptTraceRecord> records;
    for (int round = 0; round < rounds; ++round) {
        download(plain, plainProcessor);
        os::TraceLog log;
        {
            const os::RecorderAttachment attached(&log);
            download(traced, tracedProcessor);
        }
        records = log.take();
    }
    const auto began = Clock::now();
    const std::string capture = os::captureBytes(records);
    const double captureMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    simulator.stop();
    thread.join();

    const double ratio = median(traced) / median(plain);
    std::printf("maximal project over TCP, %d rounds: without recorder %.1f ms, with %.1f ms (%zu records), "
                "ratio %.4f (goal 1.01)%s\n",
                rounds, median(plain), median(traced), records.size(), ratio, ok ? "" : "  DOWNLOAD FAILED");
    std::printf("processor time of the downloading thread: without %.1f ms, with %.1f ms, ratio %.4f\n",
                median(plainProcessor), median(tracedProcessor),
                median(tracedProcessor) / median(plainProcessor));
    std::printf("capture of one traced download: %zu bytes in %.1f ms\n", capture.size(), captureMs);
    return ok ? 0 : 1;
}
