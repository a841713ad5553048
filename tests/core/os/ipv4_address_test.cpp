/*
 * Checks turning host text and a port into a sockaddr_in. dottedIpv4 takes only four-part dotted
 * numbers, or the empty string for any address; resolveIpv4 looks names up too. endpointOf gives
 * the address and port back in host order, and senderText prints a sender only when it is a whole
 * IPv4 address.
 */
#include "os/Ipv4Address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace korvan {
namespace {

TEST(Ipv4Address, DottedAddressesAndAnyBecomeEndpoints) {
    struct Case {
        const char* host;
        std::uint16_t port;
        bool ok;
        os::TraceEndpoint endpoint;
    };
    // Three parts and a part above 255 both fail, just as a name does.
    const Case cases[] = {
        {"127.0.0.1", 502, true, {0x7F000001, 502}},
        {"", 0, true, {0, 0}}, // any address
        {"10.1.2.3", 65535, true, {0x0A010203, 65535}},
        {"localhost", 80, false, {}}, // names are not looked up here
        {"1.2.3", 80, false, {}},
        {"256.1.1.1", 80, false, {}},
    };
    for (const Case& c : cases) {
        sockaddr_in address{};
        ASSERT_EQ(os::dottedIpv4(c.host, c.port, address), c.ok) << c.host;
        if (c.ok) {
            // The endpoint is only looked at when the conversion succeeded.
            EXPECT_EQ(os::endpointOf(address), c.endpoint) << c.host;
        }
    }
}

TEST(Ipv4Address, HostNamesAreResolvedAndSendersDotted) {
    sockaddr_in address{};
    ASSERT_TRUE(os::resolveIpv4("127.0.0.1", 5020, address));
    EXPECT_EQ(os::endpointOf(address), (os::TraceEndpoint{0x7F000001, 5020}));
    ASSERT_TRUE(os::resolveIpv4("localhost", 5020, address));
    EXPECT_EQ(os::endpointOf(address).port, 5020);
    // A name may resolve to any address in the 127 block, so only the top byte is checked.
    EXPECT_EQ(os::endpointOf(address).address >> 24, 127u);

    ASSERT_TRUE(os::dottedIpv4("192.168.1.20", 502, address));
    EXPECT_EQ(os::senderText(address, sizeof address), "192.168.1.20");
    // A length one byte short of sockaddr_in gives empty text, and so does a family other than
    // AF_INET.
    EXPECT_EQ(os::senderText(address, sizeof address - 1), ""); // not all of it filled
    address.sin_family = AF_INET6;
    EXPECT_EQ(os::senderText(address, sizeof address), "");
}

} // namespace
} // namespace korvan
