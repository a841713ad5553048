/*
 * Checks when addressChangeOnDownload reports that a download will move a gateway away from the
 * address it was reached at, and the wording of the notice and question built from that report.
 * Each case builds a fresh product, sets the project's Assign IP Mode and IP address on the
 * network side, then asks about a download to the address the gateway was reached at.
 */
#include "model/COrlaItem.h"
#include "model/CProductTarn.h"
#include "network/AddressChange.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

struct Case {
    const char* mode;
    const char* projectAddress;
    const char* reachedAt;
    const char* notice; // empty: the gateway keeps its address, nothing is said
};

void setEthernet(CProductTarn& product, const char* mode, const char* address) {
    product.networkBus().ethernetItems().at(ethernet_item::AssignIpMode)->setValue(mode);
    product.networkBus().ethernetItems().at(ethernet_item::IpAddress)->setValue(address);
}

TEST(AddressChange, NamesBothAddressesWhenTheDownloadMovesTheGateway) {
    // Under a manual mode, padding and a leading zero in the project address still count as the
    // same address. A DHCP or BOOTP mode reports a change even where the addresses match. The
    // empty reached address, tried under a manual mode, reports none.
    const Case cases[] = {
        {"Manually Assign", "127.0.0.1", "127.0.0.1", ""},
        {"Manually Assign", " 127.0.0.01 ", "127.0.0.1", ""}, // the same address, written otherwise
        {"Manually Assign", "127.0.0.2", "127.0.0.1",
         "After the download the gateway will use the IP address 127.0.0.2 of the project; it was reached "
         "at 127.0.0.1."},
        {"Manually Assign", "127.0.0.1", "localhost",
         "After the download the gateway will use the IP address 127.0.0.1 of the project; it was reached "
         "at localhost."},
        {"Manually Assign", "127.0.0.1", "", ""}, // a serial line: no address was reached
        {"DHCP", "127.0.0.1", "127.0.0.1",
         "After the download the gateway will get its IP address from a DHCP server (Assign IP Mode "
         "DHCP); it was reached at 127.0.0.1."},
        {"BOOTP", "127.0.0.2", "127.0.0.1",
         "After the download the gateway will get its IP address from a BOOTP server (Assign IP Mode "
         "BOOTP); it was reached at 127.0.0.1."},
    };
    for (const Case& c : cases) {
        // A fresh product per case keeps one case's Ethernet settings from carrying into the next.
        CProductTarn product;
        product.build(GatewayModel::Vela3hTcp);
        setEthernet(product, c.mode, c.projectAddress);
        const auto change = addressChangeOnDownload(product, c.reachedAt);
        SCOPED_TRACE(std::string(c.mode) + " " + c.projectAddress + " reached at " + c.reachedAt);
        // An empty expected notice means no change at all, so the optional must be empty.
        if (*c.notice == '\0') {
            EXPECT_FALSE(change.has_value());
            continue;
        }
        ASSERT_TRUE(change.has_value());
        EXPECT_EQ(addressChangeNotice(*change), c.notice);
        // The question is the notice followed by one line asking whether to go on.
        EXPECT_EQ(addressChangeQuestion(*change),
                  std::string(c.notice) + "\nDo you want to continue downloading?");
    }
}

} // namespace
} // namespace korvan
