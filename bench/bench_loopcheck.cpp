// The loop check of the maximal project against vela-sim on loopback, beside the same
// exchanges done back to back without any comparison in the same run: every polled command's
// reply read through the gateway, the Modbus scan of the register map, every reply read again.
//
// Time: the median of the checks over the median of the bare exchanges, interleaved so that
// both see the same machine; goal 1.1 at most. The check's own work (decoding and comparing
// every value) is what the ratio shows above 1. Its plan (the register map built from the
// project, which the window makes on the user-interface thread before the exchanges) is timed
// apart and shown beside.
//
// usage: bench_loopcheck [ROUNDS]   (default 3)
#include "BenchTiming.h"
#include "VelaSimulator.h"
#include "app/LoopCheck.h"
#include "link/ConfigurationDownload.h"
#include "link/TcpGatewayLink.h"
#include "mapping/RegisterMap.h"
#include "model/CProductTarn.h"
#include "os/ModbusClient.h"
#include "plc/PlcScanner.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"
#include "tools/CommandDataExchange.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace korvan;

constexpr double goal = 1.1;

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The exchanges of a check and nothing else: the same requests in the same order.
bool bareExchanges(const std::vector<PolledCommand>& commands, PlcScanner& scanner, GatewayLink& link,
                   os::ModbusClient& client, Prompt& prompt) {
    bool ok = true;
    const auto readAll = [&] {
        for (const PolledCommand& command : commands)
            ok = readCommandData(link, static_cast<std::uint8_t>(command.channelIndex), command.nodeByte,
                                 prompt)
                     .has_value() &&
                 ok;
    };
    readAll();
    ok = scanner.scan(client).failed == 0 && ok;
    readAll();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    sim::SimOptions options;
    options.model = GatewayModel::Vela3hTcp;
    options.lifetimeMs = 30 * 60 * 1000;
    options.timeScale = 1000;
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
    LinkSettings settings;
    settings.host = "127.0.0.1";
    settings.configurationPort = simulator.configurationPort();
    settings.managementPort = simulator.managementPort();
    TcpGatewayLink link(settings);
    test::ScriptedPrompt prompt; // the reset question is answered No
    bool ok = succeeded(link.open());
    {
        ConfigurationDownload download(product, link, prompt);
        ok = ok && succeeded(download.downloadAll().code);
    }
    link.close();
    if (!ok)
        std::fprintf(stderr, "the download of the maximal project failed\n");

    os::ModbusTcpSettings modbus;
    modbus.port = simulator.configurationPort();
    os::ModbusClient client(modbus);
    const std::vector<PolledCommand> commands = polledCommands(product);
    PlcScanner scanner(buildRegisterMap(product));
    std::vector<double> checks;
    std::vector<double> bares;
    std::vector<double> plans;
    std::size_t values = 0;
    for (int round = 0; round < rounds + 1 && ok; ++round) {
        auto start = std::chrono::steady_clock::now();
        LoopCheckPlan plan = planLoopCheck(product);
        const double planMs = elapsedMs(start);
        start = std::chrono::steady_clock::now();
        const LoopCheckOutcome outcome = runLoopCheck(std::move(plan), link, client, prompt);
        const double checkMs = elapsedMs(start);
        values = outcome.rows.size();
        ok = outcome.commandsRead == static_cast<int>(commands.size());
        start = std::chrono::steady_clock::now();
        ok = bareExchanges(commands, scanner, link, client, prompt) && ok;
        const double bareMs = elapsedMs(start);
        if (round == 0)
            continue; // the first round connects and warms up
        checks.push_back(checkMs);
        bares.push_back(bareMs);
        plans.push_back(planMs);
    }
    const double checkMs = bench::median(checks);
    const double bareMs = bench::median(bares);
    const double planMs = bench::median(plans);
    const double ratio = checkMs / std::max(bareMs, 1e-6);
    std::printf("maximal project: %zu polled commands, %zu values compared, %zu register spans\n",
                commands.size(), values, scanner.plan().size());
    std::printf("  loop check %.1f ms, the same exchanges bare %.1f ms (medians of %d rounds): ratio %.3f "
                "(goal <= %.1f)%s\n",
                checkMs, bareMs, rounds, ratio, goal, ok ? "" : "  FAILED");
    std::printf("  its plan from the project (the register map built once per check) %.1f ms more: with it, "
                "ratio %.3f\n",
                planMs, (checkMs + planMs) / std::max(bareMs, 1e-6));
    simulator.stop();
    serving.join();
    return ok ? 0 : 1;
}
