/*
 * Checks how a GatewayTarget turns its model and link settings into the text the application
 * shows, how one is built from command-line options and opened as a link, and how it is copied
 * into the AppState.
 */
#include "app/AppState.h"
#include "link/GatewayLink.h"
#include "session/GatewayTarget.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(GatewayTarget, DescribesTheGatewayOrSaysNotSignedIn) {
    GatewayTarget target;
    target.model = GatewayModel::Vela3hTcp;
    target.linkKind = LinkKind::Ethernet;
    // A target counts as signed in only once its link has an address; here the Ethernet host is
    // still empty, so the description is the fixed "not signed in" text.
    EXPECT_FALSE(target.signedIn());
    EXPECT_EQ(target.describe(), "not signed in");
    target.ethernet.host = "10.1.2.3";
    EXPECT_TRUE(target.signedIn());
    EXPECT_EQ(target.describe(), "Vela-3H-TCP 10.1.2.3");
    target.ethernet.configurationPort = 5020;
    EXPECT_EQ(target.describe(), "Vela-3H-TCP 10.1.2.3:5020");
    EXPECT_EQ(target.backupKey(), "10.1.2.3-5020");

    GatewayTarget serial;
    serial.model = GatewayModel::Vela3hRtu;
    // Without a serial device this target also reads as not signed in; once one is set, the
    // description is the model's name followed by the device path.
    EXPECT_EQ(serial.describe(), "not signed in");
    serial.serialDevice = "/dev/ttyUSB0";
    EXPECT_EQ(serial.describe(), "Vela-3H-RTU /dev/ttyUSB0");
}

TEST(GatewayTarget, TheCommandLineNamesIt) {
    GatewayOptions options;
    options.gateway = GatewayEndpoint{"127.0.0.1", 5020};
    options.managementPort = 18999;
    // The options' gateway endpoint becomes the Ethernet host and configuration port, and the
    // separate management port is carried over as well.
    const GatewayTarget tcp = targetFromOptions(GatewayModel::Vela1hTcp, options);
    EXPECT_EQ(tcp.linkKind, LinkKind::Ethernet);
    EXPECT_EQ(tcp.ethernet.host, "127.0.0.1");
    EXPECT_EQ(tcp.ethernet.configurationPort, 5020);
    EXPECT_EQ(tcp.ethernet.managementPort, 18999);
    EXPECT_TRUE(makeLink(tcp)->isEthernet());
    EXPECT_EQ(makeLink(tcp)->peerAddress(), "127.0.0.1");

    GatewayOptions serialOptions;
    serialOptions.serialDevice = "/dev/pts/9";
    // Options that name only a serial device give a serial target, and the link made from it is
    // not an Ethernet one.
    const GatewayTarget serial = targetFromOptions(GatewayModel::Vela3hRtu, serialOptions);
    EXPECT_EQ(serial.linkKind, LinkKind::Serial);
    EXPECT_FALSE(makeLink(serial)->isEthernet());

    // Empty options give a target that is not signed in but still has the Ethernet link kind for
    // this TCP model.
    const GatewayTarget none = targetFromOptions(GatewayModel::Vela3hTcp, {});
    EXPECT_FALSE(none.signedIn());
    EXPECT_EQ(none.linkKind, LinkKind::Ethernet);

    // showTargetIn copies the link kind and the host into the application state.
    AppState state;
    showTargetIn(tcp, state);
    EXPECT_EQ(state.linkKind, LinkKind::Ethernet);
    EXPECT_EQ(state.gatewayIp, "127.0.0.1");
}

} // namespace
} // namespace korvan
