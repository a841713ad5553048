/*
 * Checks checkGatewayMap, which compares a project with the configuration read back over a link.
 * It reports Same, Differs, Unchecked or ReadFailed with a warning line. decodingProduct picks the
 * product values are decoded with: the gateway's own when they differ, otherwise the project
 * passed in.
 */
#include "app/TransferRun.h"
#include "link/TcpGatewayLink.h"
#include "model/CHartbus.h"
#include "model/COrlaCommand.h"
#include "model/COrlaNode.h"
#include "model/CProductTarn.h"
#include "model/CommandItems.h"
#include "session/LiveMapCheck.h"
#include "support/LinkProjects.h"
#include "support/ScriptedPrompt.h"
#include "support/SimulatorRun.h"

namespace korvan {
namespace {

// Builds a round-trip project and gives the first command of channel 0's first node its own
// receive length. Two projects built with 24 and 30 then differ in that one item.
void fillProject(CProductTarn& product, int receiveLength) {
    product.build(GatewayModel::Vela3hTcp);
    test::fillRoundTripProject(product);
    product.channel(0)->currentNodes().at(0)->commandAt(0)->setItemInt(command_item::ReceiveLengthBytes,
                                                                       receiveLength);
}

TEST(GatewayMapCheck, DecodesWithTheGatewaysConfigurationWhenItDiffers) {
    test::SimulatorRun run(sim::SimOptions{});
    CProductTarn held;
    fillProject(held, 24);
    test::keepGatewayAddress(held, run);
    test::ScriptedPrompt prompt;
    {
        TcpGatewayLink link(run.settings());
        ASSERT_EQ(runDownload(held, link, prompt).end, TransferEnd::Done);
    }
    CProductTarn project;
    fillProject(project, 30);
    test::keepGatewayAddress(project, run);
    TcpGatewayLink link(run.settings());
    // The project asks for 30 bytes where the gateway holds 24, which is the one difference in the
    // warning.
    const GatewayMapCheck check = checkGatewayMap(project, &link);
    ASSERT_EQ(check.result, GatewayMapCheck::Result::Differs);
    EXPECT_EQ(check.warning(),
              "The gateway holds another configuration: 1 difference \u2014 values are decoded with the gateway's");
    EXPECT_EQ(&check.decodingProduct(project), check.gateway.get());

    TcpGatewayLink again(run.settings());
    const GatewayMapCheck same = checkGatewayMap(held, &again);
    EXPECT_EQ(same.result, GatewayMapCheck::Result::Same);
    EXPECT_EQ(same.warning(), "");
    EXPECT_EQ(&same.decodingProduct(held), &held);
}

TEST(GatewayMapCheck, SaysWhenTheMapCouldNotBeChecked) {
    CProductTarn project;
    fillProject(project, 30);
    // A null link is not an error: the result is Unchecked, and decoding falls back to the
    // project.
    const GatewayMapCheck unchecked = checkGatewayMap(project, nullptr);
    EXPECT_EQ(unchecked.result, GatewayMapCheck::Result::Unchecked);
    EXPECT_NE(unchecked.warning().find("could not be checked"), std::string::npos);
    EXPECT_EQ(&unchecked.decodingProduct(project), &project);

    sim::SimOptions options;
    options.faults.closeAt = 1;
    test::SimulatorRun run(options);
    TcpGatewayLink link(run.settings());
    const GatewayMapCheck failed = checkGatewayMap(project, &link);
    EXPECT_EQ(failed.result, GatewayMapCheck::Result::ReadFailed);
    EXPECT_NE(failed.warning().find("could not be read"), std::string::npos);
}

} // namespace
} // namespace korvan
