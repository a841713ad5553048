// Korvan's scan of the maximal project's register map against vela-sim on loopback, and a bare
// libmodbus loop reading the same spans over its own connection in the same run.
//
// Requests: the plan's number against the minimum for the map's runs of contiguous registers
// (each run needs ceil(length / 125) reads). Time: the median of the scans over the median of
// the bare loops, interleaved so that both see the same machine; goal 1.1 at most.
//
// usage: bench_modbus [ROUNDS]   (default 30)
#include "BenchTiming.h"
#include "VelaSimulator.h"
#include "mapping/RegisterMap.h"
#include "model/CProductTarn.h"
#include "os/ModbusClient.h"
#include "plc/PlcScanner.h"
#include "support/SampleProjects.h"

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

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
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
    PlcScanner scanner(buildRegisterMap(product));
    const std::vector<RegisterSpan>& plan = scanner.plan();
    const std::size_t minimum = minimumRequests(scanner.map());
    std::size_t registers = 0;
    for (const RegisterSpan& span : plan)
        registers += static_cast<std::size_t>(span.count);

    os::ModbusTcpSettings settings;
    settings.port = simulator.configurationPort();
    os::ModbusClient client(settings);
    modbus_t* bare = modbus_new_tcp("127.0.0.1", simulator.configurationPort());
    bool ok = bare != nullptr && modbus_connect(bare) == 0;
    std::vector<std::uint16_t> words(os::MaxReadRegisters);

    std::vector<double> scans;
    std::vector<double> loops;
    int requests = 0;
    for (int round = 0; round < rounds + 1 && ok; ++round) {
        const auto scanStart = std::chrono::steady_clock::now();
        const PlcScanOutcome outcome = scanner.scan(client);
        const double scanMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - scanStart).count();
        requests = outcome.requests;
        ok = outcome.failed == 0;
        if (!ok)
            std::fprintf(stderr, "scan: %s\n", outcome.last.text.c_str());
        const auto loopStart = std::chrono::steady_clock::now();
        for (const RegisterSpan& span : plan)
            if (modbus_read_registers(bare, span.first, span.count, words.data()) != span.count) {
                std::fprintf(stderr, "bare libmodbus: %s\n", modbus_strerror(errno));
                ok = false;
                break;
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
    simulator.stop();
    serving.join();

    const double scanMs = bench::median(scans);
    const double loopMs = bench::median(loops);
    std::printf("maximal project: %zu values, %zu registers in %zu spans\n", scanner.map().values.size(),
                registers, plan.size());
    std::printf("  requests per scan %d, minimum %zu%s\n", requests, minimum,
                static_cast<std::size_t>(requests) == minimum ? "" : "  NOT MINIMAL");
    std::printf(
        "  scan %.3f ms, bare libmodbus loop %.3f ms (medians of %d rounds): ratio %.3f (goal <= %.1f)%s\n",
        scanMs, loopMs, rounds, scanMs / std::max(loopMs, 1e-6), goal, ok ? "" : "  FAILED");
    return ok ? 0 : 1;
}
