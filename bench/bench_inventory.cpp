// Verifies a plant of 32 vela-sim gateways on loopback, 8 at a time, as
// 'korvanctl verify --inventory PLANT.csv --jobs 8' does, and prints its time against one
// verify of the same project measured in the same run (goal: at most 5 x; the ideal with 8 at
// a time is 4 x, since a verify mostly waits on its exchanges).
//
// usage: bench_inventory [GATEWAYS] [JOBS]   (defaults 32 and 8)
#include "BenchTiming.h"
#include "VelaSimulator.h"
#include "app/GatewayVerify.h"
#include "app/PlantInventory.h"
#include "link/ConfigurationDownload.h"
#include "link/TcpGatewayLink.h"
#include "model/COrlaItem.h"
#include "model/CProductTarn.h"
#include "support/LinkProjects.h"
#include "support/ScriptedPrompt.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace korvan;

struct Gateway {
    std::unique_ptr<sim::VelaSimulator> simulator;
    std::thread thread;
    LinkSettings settings;
};

bool startGateway(Gateway& gateway) {
    sim::SimOptions options;
    options.model = GatewayModel::Vela3hTcp;
    options.lifetimeMs = 10 * 60 * 1000;
    gateway.simulator = std::make_unique<sim::VelaSimulator>(options);
    std::string reason;
    if (!gateway.simulator->start(reason)) {
        std::fprintf(stderr, "vela-sim: %s\n", reason.c_str());
        return false;
    }
    // The lambda binds to the simulator object the unique_ptr owns, not to the Gateway, so the
    // reference stays on the same object for as long as that unique_ptr holds it.
    gateway.thread = std::thread([&simulator = *gateway.simulator] { simulator.run(); });
    gateway.settings.host = "127.0.0.1";
    gateway.settings.configurationPort = gateway.simulator->configurationPort();
    gateway.settings.managementPort = gateway.simulator->managementPort();
    return true;
}

// Each download opens a link of its own and uses a ScriptedPrompt for any questions. It counts as
// done only when the code that downloadAll returns is a success.
bool download(CProductTarn& project, const LinkSettings& settings) {
    TcpGatewayLink link(settings);
    test::ScriptedPrompt prompt;
    ConfigurationDownload download(project, link, prompt);
    return succeeded(download.downloadAll().code);
}

// Turns a verify into a verdict. A failed upload gives Failed with zero differences and a reason.
// Otherwise the verdict is Holds or Differs, with the number of differences found.
GatewayVerdict verifyOne(const CProductTarn& project, const LinkSettings& settings) {
    TcpGatewayLink link(settings);
    test::ScriptedPrompt prompt;
    const VerifyOutcome outcome = verifyGateway(project, link, prompt);
    if (!outcome.uploaded())
        return {GatewayVerdict::Kind::Failed, 0, "upload failed"};
    return {outcome.holds() ? GatewayVerdict::Kind::Holds : GatewayVerdict::Kind::Differs,
            outcome.differences.size(),
            {}};
}

} // namespace

int main(int argc, char** argv) {
    // std::atoi gives 0 for text that is not a number, and a count of 0 starts no gateways at all.
    const int count = argc > 1 ? std::atoi(argv[1]) : 32;
    const int jobs = argc > 2 ? std::atoi(argv[2]) : 8;
    CProductTarn project;
    project.build(GatewayModel::Vela3hTcp);
    test::fillRoundTripProject(project);
    // Every per-gateway project below is built and filled the same way, so each one matches what
    // this one downloads.
    project.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");

    std::vector<Gateway> gateways(static_cast<std::size_t>(count));
    bool ok = true;
    for (Gateway& gateway : gateways)
        ok = ok && startGateway(gateway) && download(project, gateway.settings);
    std::vector<InventoryEntry> entries(gateways.size());
    std::vector<std::unique_ptr<CProductTarn>> projects;
    // The loop stops once ok is false, so projects can be shorter than entries. The timing below
    // then never runs, because it also needs ok.
    for (std::size_t i = 0; ok && i < entries.size(); ++i) {
        // Each gateway's project is a product of its own, as each line of an inventory is.
        projects.push_back(std::make_unique<CProductTarn>());
        projects.back()->build(GatewayModel::Vela3hTcp);
        test::fillRoundTripProject(*projects.back());
        projects.back()->networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue("127.0.0.1");
        // An entry names its gateway by its configuration port, and the management port is carried
        // beside it.
        entries[i].options.gateway = GatewayEndpoint{"127.0.0.1", gateways[i].settings.configurationPort};
        entries[i].options.managementPort = gateways[i].settings.managementPort;
    }

    std::size_t held = 0;
    // This is the median of five verifies of the first gateway. held keeps only the last run's
    // verdict, so the plant is timed only when that verify holds.
    const double singleMs = ok ? bench::medianMs(5,
                                                 [&] {
                                                     held =
                                                         verifyOne(*projects[0], gateways[0].settings).kind ==
                                                                 GatewayVerdict::Kind::Holds
                                                             ? 1
                                                             : 0;
                                                 })
                               : 0.0;
    ok = ok && held == 1;
    std::size_t holding = 0;
    const double plantMs =
        ok ? bench::medianMs(3,
                             [&] {
                                 // verifyInventory hands back an index, and the callback uses it
                                 // to pick both the project and the settings. entries, projects
                                 // and gateways must therefore stay in the same order.
                                 const auto verdicts = verifyInventory(entries, jobs, [&](std::size_t i) {
                                     return verifyOne(*projects[i], gateways[i].settings);
                                 });
                                 // holding keeps the count from the last of the three plant runs
                                 // only.
                                 holding = static_cast<std::size_t>(std::count_if(
                                     verdicts.begin(), verdicts.end(), [](const GatewayVerdict& v) {
                                         return v.kind == GatewayVerdict::Kind::Holds;
                                     }));
                             })
           : 0.0;
    // The whole run passes only when every gateway's verdict is Holds.
    ok = ok && holding == gateways.size();

    // Each simulator is stopped before its thread is joined, because join waits for run to return.
    // A gateway that never started has neither a simulator nor a joinable thread.
    for (Gateway& gateway : gateways) {
        if (gateway.simulator)
            gateway.simulator->stop();
        if (gateway.thread.joinable())
            gateway.thread.join();
    }
    std::printf(
        "one verify %8.1f ms   %d gateways, %d at a time %8.1f ms   ratio %.2f (goal 5.00, ideal %.2f)%s\n",
        singleMs, count, jobs, plantMs, singleMs > 0 ? plantMs / singleMs : 0.0,
        static_cast<double>((count + jobs - 1) / jobs), ok ? "" : "  VERIFY FAILED");
    // The exit code reflects start, download and verdict failures only. The ratio is printed but
    // never compared with the goal.
    return ok ? 0 : 1;
}
