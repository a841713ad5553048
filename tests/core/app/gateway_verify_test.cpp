/*
 * Tests verifyGateway, which uploads a gateway's configuration over a link and lists where it
 * differs from a project. Each test starts a simulator and downloads a built project through
 * ConfigurationDownload over TCP or a pseudo-terminal. It then verifies a project over a second,
 * fresh link. The parameterised test covers every model on both links. The table-driven test
 * changes either the downloaded copy or the compared project and checks the difference lines. The
 * last test checks a refused connection.
 */
#include "app/GatewayVerify.h"
#include "link/ConfigurationDownload.h"
#include "link/SerialGatewayLink.h"
#include "link/TcpGatewayLink.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaItem.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "support/LinkProjects.h"
#include "support/SampleProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatorRun.h"

#include <functional>
#include <memory>

namespace korvan {
namespace {

using namespace command_item;

struct LinkCase {
    GatewayModel model;
    bool serial;
};

// GoogleTest parameter names may hold only letters, digits and underscores, so dashes are removed:
// Vela-3H-TCP over TCP becomes Vela3HTCPOverTcp.
std::string caseName(const testing::TestParamInfo<LinkCase>& info) {
    std::string name(modelName(info.param.model));
    std::erase(name, '-');
    return name + (info.param.serial ? "OverPty" : "OverTcp");
}

// A serial link opens the simulator's pseudo-terminal path; a TCP link uses its network settings.
std::unique_ptr<GatewayLink> makeLink(const test::SimulatorRun& run, bool serial) {
    if (serial)
        return std::make_unique<SerialGatewayLink>(run.ptyPath());
    return std::make_unique<TcpGatewayLink>(run.settings());
}

// These ASSERTs end only this helper on failure; the calling test still goes on to the verify
// step.
void download(CProductTarn& product, const test::SimulatorRun& run, bool serial) {
    test::ScriptedPrompt prompt;
    auto link = makeLink(run, serial);
    ASSERT_EQ(link->open(), ResultCode::Success);
    ConfigurationDownload download(product, *link, prompt);
    ASSERT_EQ(download.downloadAll().code, ResultCode::Success);
}

std::vector<std::string> verifyLines(const CProductTarn& project, const test::SimulatorRun& run,
                                     bool serial) {
    test::ScriptedPrompt prompt;
    auto link = makeLink(run, serial);
    // The link is passed in unopened. The failed-upload test shows a refused connection coming
    // back as the upload code.
    const VerifyOutcome outcome = verifyGateway(project, *link, prompt);
    EXPECT_TRUE(outcome.uploaded()) << toInt(outcome.upload.code);
    std::vector<std::string> lines;
    for (const ProductDifference& difference : outcome.differences)
        lines.push_back(differenceLine(difference));
    return lines;
}

class VerifyAfterDownload : public testing::TestWithParam<LinkCase> {};

// The sample project holds what does not travel too: names, the other mode's nodes, DHCP
// with an address, segment records past the count.
TEST_P(VerifyAfterDownload, TheGatewayHoldsTheProject) {
    const LinkCase param = GetParam();
    sim::SimOptions options;
    options.model = param.model;
    options.pseudoTerminal = param.serial;
    test::SimulatorRun run(options);
    CProductTarn project;
    project.build(param.model);
    test::fillSampleProject(project);
    // A node name is set even though names do not travel. On the model's own link, verification
    // must still find no difference.
    project.channel(0)->currentNodes().at(0)->setNodeName("Flow meter");
    download(project, run, param.serial);
    test::ScriptedPrompt prompt;
    auto link = makeLink(run, param.serial);
    const VerifyOutcome outcome = verifyGateway(project, *link, prompt);
    // The link is the model's own when it is serial exactly for Vela3hRtu.
    const bool ownLink = param.serial == (param.model == GatewayModel::Vela3hRtu);
    if (ownLink) {
        EXPECT_TRUE(outcome.holds()) << (outcome.differences.empty()
                                             ? ""
                                             : differenceLine(outcome.differences[0]));
        // A gateway that holds the project raises no prompt at all.
        EXPECT_EQ(prompt.shown, std::vector<std::string>{});
        return;
    }
    // On the other link the gateway is refused as an upload refuses it: a TCP model does not
    // identify as the serial gateway, the serial model's Ethernet block is Modbus TCP.
    EXPECT_FALSE(outcome.uploaded());
    EXPECT_EQ(prompt.shown, std::vector<std::string>{param.serial ? "Device's type not match"
                                                                  : std::string(protocolMismatchMessage)});
}

INSTANTIATE_TEST_SUITE_P(
    AllModelsAndLinks, VerifyAfterDownload,
    testing::Values(LinkCase{GatewayModel::Vela1hTcp, false}, LinkCase{GatewayModel::Vela3hTcp, false},
                    LinkCase{GatewayModel::Vela3hRtu, false}, LinkCase{GatewayModel::Vela1hTcp, true},
                    LinkCase{GatewayModel::Vela3hTcp, true}, LinkCase{GatewayModel::Vela3hRtu, true}),
    caseName);

COrlaCommand& command(CProductTarn& product, std::size_t channel, std::size_t node, std::size_t position) {
    return *product.channel(channel)->currentNodes().at(node)->commandAt(position);
}

struct Change {
    const char* what;
    GatewayModel model;
    bool serial;
    // Applied to the compared project after the download, so the project side of a line shows this
    // value.
    std::function<void(CProductTarn&)> project; // after the download
    // Applied to the copy that is downloaded, so the gateway side of a line shows this value.
    std::function<void(CProductTarn&)> gateway; // before it: what the simulator is given
    std::vector<std::string> lines;
};

TEST(VerifyGateway, ReportsEachKindOfDifference) {
    const auto nothing = [](CProductTarn&) {};
    const Change changes[] = {
        {"network side, gateway changed",
         GatewayModel::Vela3hTcp,
         false,
         nothing,
         [](CProductTarn& p) {
             p.networkBus().ethernetItems().at(ethernet_item::DefaultGateway)->setValue("10.1.2.9");
         },
         {"Fieldbus / Default Gateway\t10.1.2.1\t10.1.2.9"}},
        {"network side on the serial line, project changed",
         GatewayModel::Vela3hRtu,
         true,
         [](CProductTarn& p) { p.networkBus().slaveItems().at(slave_item::SlaveAddress)->setValue("18"); },
         nothing,
         {"Fieldbus / Slave Address\t18\t17"}},
        {"channel parameter, project changed",
         GatewayModel::Vela3hTcp,
         false,
         [](CProductTarn& p) { p.channel(1)->itemAt(channel_item::MaximumRepetitions)->setValue("5"); },
         nothing,
         {"Channel2 / Maximum Repetitions\t5\t3"}},
        {"node address, gateway changed",
         GatewayModel::Vela3hRtu,
         true,
         nothing,
         [](CProductTarn& p) { p.channel(2)->multiDropNodes().at(1)->setAddress(9); },
         {"Channel3 / Node(2) / HART Slave Address\t2\t9"}},
        {"command item, both changed",
         GatewayModel::Vela3hTcp,
         false,
         [](CProductTarn& p) { command(p, 2, 0, 0).setItemInt(ReceiveLengthBytes, 11); },
         [](CProductTarn& p) { command(p, 0, 0, 2).itemAt(OutputMode)->setValue("Disable"); },
         {"Channel1 / Node(0) / Command ID35 / Mode of Outputting Commands\tChange of State\tDisable",
          "Channel3 / Node(1) / Command ID48 / Length of Receiving Data (BYTE)\t11\t9"}},
        {"segment, gateway changed",
         GatewayModel::Vela1hTcp,
         false,
         nothing,
         [](CProductTarn& p) { command(p, 0, 0, 1).segmentRecord(2)->setSegmentAddress("300"); },
         {"Channel1 / Node(0) / Command ID9 / Segment 3 / Address\t108\t300"}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        sim::SimOptions options;
        options.model = c.model;
        options.pseudoTerminal = c.serial;
        test::SimulatorRun run(options);
        // Both projects are built and filled the same way, so only the two lambdas make them
        // differ.
        CProductTarn project;
        project.build(c.model);
        test::fillRoundTripProject(project);
        c.gateway(project);
        download(project, run, c.serial);
        CProductTarn expected;
        expected.build(c.model);
        test::fillRoundTripProject(expected);
        c.project(expected);
        EXPECT_EQ(verifyLines(expected, run, c.serial), c.lines);
    }
}

TEST(VerifyGateway, AFailedUploadReportsTheLinksCode) {
    sim::SimOptions options;
    // A refused connection ends the upload with TcpFailure. A project that was never uploaded does
    // not count as held.
    options.faults.refuseConnections = true;
    test::SimulatorRun run(options);
    CProductTarn project;
    project.build(GatewayModel::Vela3hTcp);
    test::ScriptedPrompt prompt;
    TcpGatewayLink link(run.settings());
    const VerifyOutcome outcome = verifyGateway(project, link, prompt);
    EXPECT_FALSE(outcome.uploaded());
    EXPECT_FALSE(outcome.holds());
    EXPECT_EQ(outcome.upload.code, ResultCode::TcpFailure);
}

} // namespace
} // namespace korvan
