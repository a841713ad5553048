// The serial scan of one channel's 16 polling addresses, five of them with a device, through
// the pass-through of vela-sim on a pseudo-terminal, beside the floor of the same run: the
// waits the exchanges cannot avoid, 50 ms before each reply is read, and the simulated devices'
// answer time, which is none (they answer at once). A pseudo-terminal carries the bytes at no
// baud rate, so their time on a real line (19200 baud) is shown apart.
//
// usage: bench_serial_scan [RUNS]   (default 3; the median run is reported)
#include "FloorCountingLink.h"
#include "VelaSimulator.h"
#include "base/Prompt.h"
#include "link/SerialGatewayLink.h"
#include "session/GatewayOperation.h"
#include "tools/DeviceScan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace korvan;
using Clock = std::chrono::steady_clock;
using bench::FloorCountingLink;

// Counts the reads of the pass-through's replies besides the line's floor.
class ScanFloorLink : public FloorCountingLink {
public:
    using FloorCountingLink::FloorCountingLink;
    Bytes serialPollReply(std::size_t n) override {
        ++reads_;
        return FloorCountingLink::serialPollReply(n);
    }
    [[nodiscard]] int reads() const { return reads_; }

private:
    int reads_ = 0;
};

constexpr double readWaitMs = 50;
constexpr double deviceAnswerMs = 0;

struct Run {
    double measuredMs = 0;
    double floorMs = 0;
    double lineFloorMs = 0; // with every byte at 19200 baud
    int reads = 0;
    std::size_t found = 0;
};

// The pass-through scan asks nothing and tells nothing.
class SilentPrompt : public Prompt {
public:
    void message(std::string_view) override {}
    Answer ask(QuestionId, std::string_view, Buttons) override { return Answer::No; }
    std::optional<std::string> chooseSaveFile(const FileRequest&) override { return std::nullopt; }
};

Run runOnce(sim::VelaSimulator& simulator) {
    ScanFloorLink link(std::make_unique<SerialGatewayLink>(simulator.pseudoTerminalPath()));
    // The scan as korvanctl and the window run it: the Scan operation of the entry point.
    OperationRequest request;
    request.operation = GatewayOperation::Scan;
    request.scan.model = GatewayModel::Vela3hRtu;
    request.scan.options.channels = {0};
    SilentPrompt prompt;
    const auto began = Clock::now();
    const DeviceScanResult result = runOperation(link, prompt, request).scan.result;
    Run run;
    run.measuredMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    run.reads = link.reads();
    run.floorMs = link.reads() * (readWaitMs + deviceAnswerMs);
    run.lineFloorMs = link.floorMs();
    run.found = result.channels.empty() ? 0 : result.channels.front().devices().size();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    sim::SimOptions options;
    options.model = GatewayModel::Vela3hRtu;
    options.pseudoTerminal = true;
    options.lifetimeMs = 10 * 60 * 1000;
    sim::DeviceSet devices;
    for (const int address : {0, 3, 7, 11, 15}) {
        sim::SimulatedDevice device;
        device.channel = 1;
        device.address = address;
        device.tag = "TT-" + std::to_string(100 + address);
        device.longTag = "Device at address " + std::to_string(address);
        device.manufacturer = 38;
        devices.emplace(std::pair{1, address}, device);
    }
    options.devices = std::move(devices);
    sim::VelaSimulator simulator(options);
    std::string reason;
    if (!simulator.start(reason)) {
        std::fprintf(stderr, "vela-sim: %s\n", reason.c_str());
        return 1;
    }
    std::thread thread([&] { simulator.run(); });
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runOnce(simulator));
    simulator.stop();
    thread.join();
    std::sort(all.begin(), all.end(),
              [](const Run& a, const Run& b) { return a.measuredMs / a.floorMs < b.measuredMs / b.floorMs; });
    const Run& median = all[all.size() / 2];
    std::printf(
        "serial scan, 16 addresses, 5 devices: found %zu, %d requests  measured %8.1f ms  floor %8.1f ms  "
        "ratio %.3f (goal 1.20)\n",
        median.found, median.reads, median.measuredMs, median.floorMs, median.measuredMs / median.floorMs);
    std::printf("  (on a real line at 19200 baud the bytes add to the floor: %8.1f ms)\n",
                median.lineFloorMs);
    return median.found == 5 && median.measuredMs / median.floorMs <= 1.2 ? 0 : 1;
}
