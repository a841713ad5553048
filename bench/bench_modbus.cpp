// Korvan's scan of the maximal project's register map against vela-sim on loopback, and a bare
// libmodbus loop reading the same spans over its own connection in the same run.
//
// Requests: the plan's number against the minimum for the map's runs of contiguous registers
// (each run needs ceil(length / 125) reads). Time: the median of the scans over the median of
// the bare loops, interleaved so that both see the same machine; goal 1.1 at most.
//
// The maximal project is measured as the sample fills it and after Auto Mapping (which lays its
// data out one command after the other, so far more registers are used).
//
// usage: bench_modbus [ROUNDS]   (default 200)
#include "BenchTiming.h"
#include "VelaSimulator.h"
#include "mapping/AutoMapping.h"
#include "mapping/RegisterMap.h"
#include "model/CProductTarn.h"
#include "os/ModbusClient.h"
#include "plc/PlcScanner.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <modbus.h>
#include <set>
#include <thread>

namespace {

using namespace korvan;

constexpr double goal = 1.1;

std::size_t minimumRequests(const RegisterMap& map) {
    std::set<int> used;
    for (const RegisterMapRow& row : map.registers)
        if (row.number >= 0 && row.number < RegisterCount)
            used.insert(row.number);
    std::size_t minimum = 0;
    int run = 0;
    int previous = -2;
    const auto close = [&] { minimum += static_cast<std::size_t>((run + 124) / 125); };
    for (const int r : used) {
        if (run > 0 && (r != previous + 1 || r == ReceiveRegisterCount)) {
            close();
            run = 0;
        }
        ++run;
        previous = r;
    }
    if (run > 0)
        close();
    return minimum;
}

struct Figures {
    bool ok = false;
    std::size_t values = 0;
    std::size_t registers = 0;
    std::size_t spans = 0;
    int requests = 0;
    std::size_t minimum = 0;
    double scanMs = 0;
    double loopMs = 0;
};

// Korvan's scan and the bare loop, interleaved round by round over their own connections.
Figures measure(const CProductTarn& product, std::uint16_t port, int rounds) {
    Figures figures;
    PlcScanner scanner(buildRegisterMap(product));
    const std::vector<RegisterSpan>& plan = scanner.plan();
    figures.values = scanner.map().values.size();
    figures.spans = plan.size();
    figures.minimum = minimumRequests(scanner.map());
    for (const RegisterSpan& span : plan)
        figures.registers += static_cast<std::size_t>(span.count);

    os::ModbusTcpSettings settings;
    settings.port = port;
    os::ModbusClient client(settings);
    modbus_t* bare = modbus_new_tcp("127.0.0.1", port);
    bool ok = bare != nullptr && modbus_connect(bare) == 0;
    std::vector<std::uint16_t> words(os::MaxReadRegisters);
    std::vector<double> scans;
    std::vector<double> loops;
    for (int round = 0; round < rounds + 1 && ok; ++round) {
        const auto scanStart = std::chrono::steady_clock::now();
        const PlcScanOutcome outcome = scanner.scan(client);
        const double scanMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - scanStart).count();
        figures.requests = outcome.requests;
        ok = outcome.failed == 0;
        if (!ok)
            std::fprintf(stderr, "scan: %s\n", outcome.last.text.c_str());
        const auto loopStart = std::chrono::steady_clock::now();
        for (const RegisterSpan& span : plan)
            if (ok && modbus_read_registers(bare, span.first, span.count, words.data()) != span.count) {
                std::fprintf(stderr, "bare libmodbus: %s\n", modbus_strerror(errno));
                ok = false;
            }
        const double loopMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loopStart).count();
        if (round == 0)
            continue; // the first round connects and warms up
        scans.push_back(scanMs);
        loops.push_back(loopMs);
    }
    if (bare) {
        modbus_close(bare);
        modbus_free(bare);
    }
    figures.ok = ok;
    figures.scanMs = bench::median(scans);
    figures.loopMs = bench::median(loops);
    return figures;
}

bool print(const char* name, const Figures& f, int rounds) {
    std::printf("%s: %zu values, %zu registers in %zu spans\n", name, f.values, f.registers, f.spans);
    std::printf("  requests per scan %d, minimum %zu%s\n", f.requests, f.minimum,
                static_cast<std::size_t>(f.requests) == f.minimum ? "" : "  NOT MINIMAL");
    const double ratio = f.scanMs / std::max(f.loopMs, 1e-6);
    std::printf(
        "  scan %.3f ms, bare libmodbus loop %.3f ms (medians of %d rounds): ratio %.3f (goal <= %.1f)%s\n",
        f.scanMs, f.loopMs, rounds, ratio, goal, f.ok ? "" : "  FAILED");
    return f.ok && static_cast<std::size_t>(f.requests) == f.minimum;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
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

    CProductTarn product;
    product.build(GatewayModel::Vela3hTcp);
    test::fillMaximalProject(product);
    bool ok = print("maximal project", measure(product, simulator.configurationPort(), rounds), rounds);
    test::ScriptedPrompt prompt;
    prompt.answerNext(Answer::Yes); // "Whether auto mapping address?"
    (void)autoMapAddresses(product, prompt);
    ok = print("maximal project after Auto Mapping", measure(product, simulator.configurationPort(), rounds),
               rounds) &&
         ok;

    simulator.stop();
    serving.join();
    return ok ? 0 : 1;
}
