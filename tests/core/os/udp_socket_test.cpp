/*
 * Checks UdpSocket against a loopback answerer. open binds a local address and sets the receive
 * time-out, and sendTo accepts dotted addresses only. receive waits up to the time-out for one
 * datagram and cuts it to the most asked for, while receiveWaiting looks without waiting. The
 * open, each send, each receive that ended, and the close go to the attached recorder under one
 * connection number.
 */
#include "KeptRecords.h"
#include "os/UdpSocket.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvan {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A socket on 127.0.0.1 that answers the datagrams the socket under test sends it.
class LoopbackAnswerer {
public:
    // Binding with port zero lets the system choose a free port, which getsockname reads back.
    LoopbackAnswerer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no socket on 127.0.0.1";
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackAnswerer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackAnswerer(const LoopbackAnswerer&) = delete;
    LoopbackAnswerer& operator=(const LoopbackAnswerer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }

    // The datagram sent to it, waited for at most two seconds; the sender is answered after.
    Bytes take() {
        // 2048 bytes is room for every datagram these tests send; the largest is 40.
        Bytes bytes(2048);
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) != 1)
            return {};
        // The sender is kept so that answer goes back to the port the socket under test sent from.
        socklen_t length = sizeof sender_;
        const ssize_t got =
            ::recvfrom(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sender_), &length);
        // A failed receive and an empty datagram both give an empty vector, as a poll that times
        // out does.
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

    // Call this only after take, because sender_ stays zeroed until take fills it.
    void answer(const Bytes& bytes) const {
        ASSERT_EQ(::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sender_),
                           sizeof sender_),
                  static_cast<ssize_t>(bytes.size()));
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in sender_{};
};

// Byte values are from + i cut to eight bits, so a datagram's content shows where it started.
Bytes counting(std::size_t from, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

TEST(UdpSocket, EachReceiveTakesOneDatagramWholeOrCutAtTheMost) {
    struct Case {
        const char* what;
        std::vector<std::size_t> datagrams;
        std::size_t maximum;
    };
    const Case cases[] = {
        {"one datagram", {20}, 512},
        {"two datagrams stay two", {5, 7}, 512},
        {"an empty datagram", {0}, 512},
        {"one longer than the most asked for", {40}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::KeptRecords kept;
        const os::RecorderAttachment attached(&kept);
        LoopbackAnswerer answerer;
        os::UdpSocket socket;
        // The 2000 ms passed here comes back as the timeoutMs of every receive record checked
        // below.
        ASSERT_TRUE(socket.open(2000, false, "127.0.0.1"));
        const Bytes request{0x56, 0x45, 0x4C, 0x41};
        // The request goes out first so the answerer learns the socket's address and can answer
        // it.
        ASSERT_TRUE(socket.sendTo("127.0.0.1", answerer.port(), request));
        ASSERT_EQ(answerer.take(), request);
        std::size_t from = 0;
        // All datagrams are answered before any receive, so they sit queued together; each receive
        // must still take exactly one.
        for (const std::size_t size : c.datagrams) {
            answerer.answer(counting(from, size));
            from += size;
        }
        from = 0;
        for (const std::size_t size : c.datagrams) {
            std::string sender;
            const auto datagram = socket.receive(c.maximum, &sender);
            ASSERT_TRUE(datagram.has_value());
            // A 40-byte datagram with 16 as the most asked for gives bytes 0 to 15, and the rest
            // of it is not returned.
            EXPECT_EQ(*datagram, counting(from, std::min(size, c.maximum)));
            EXPECT_EQ(sender, "127.0.0.1");
            // from steps by the whole size, not the cut one, because the next datagram's bytes
            // began after all of this one.
            from += size;
        }
        const std::vector<os::KeptTraceRecord> receives = kept.of(os::TraceStep::Receive);
        // One Receive record per datagram; the empty datagram counts as a received one too.
        ASSERT_EQ(receives.size(), c.datagrams.size());
        for (const os::KeptTraceRecord& record : receives) {
            EXPECT_EQ(record.result, os::TraceResult::Ok);
            EXPECT_EQ(record.remote, (os::TraceEndpoint{0x7F000001, answerer.port()}));
            EXPECT_EQ(record.timeoutMs, 2000);
        }
    }
}

TEST(UdpSocket, ADatagramAfterTheTimeOutIsFoundWithoutWaiting) {
    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    LoopbackAnswerer answerer;
    os::UdpSocket socket;
    // A short 150 ms time-out keeps the empty wait below quick.
    ASSERT_TRUE(socket.open(150, false, "127.0.0.1"));
    ASSERT_TRUE(socket.sendTo("127.0.0.1", answerer.port(), counting(0, 3)));
    ASSERT_EQ(answerer.take(), counting(0, 3));
    // Nothing yet: the receive gives up after its time-out, and looking without waiting finds
    // nothing either.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(socket.receive(64).has_value());
    // Two seconds is a loose bound that only shows the wait ended by its own time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    // Looking without waiting finds nothing, and the records below show it adds no step.
    EXPECT_FALSE(socket.receiveWaiting(64).has_value());
    // The late answer: looked for, in a bounded poll, without a wait of the socket's own.
    answerer.answer(counting(10, 5));
    std::optional<Bytes> late;
    std::string sender;
    const auto limit = std::chrono::steady_clock::now() + 5s;
    // receiveWaiting does not wait, so the test keeps calling it until the answer comes or five
    // seconds pass.
    while (!late && std::chrono::steady_clock::now() < limit)
        late = socket.receiveWaiting(64, &sender);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(*late, counting(10, 5));
    EXPECT_EQ(sender, "127.0.0.1");
    socket.close();

    // The send, the wait that ended empty and the late datagram; a look that found nothing is
    // no step of the exchange.
    const std::vector<os::KeptTraceRecord> records = kept.records();
    // Only the look that found the late datagram adds a Receive step; the calls that found nothing
    // add none.
    const os::TraceStep steps[] = {os::TraceStep::Open, os::TraceStep::Send, os::TraceStep::Receive,
                                   os::TraceStep::Receive, os::TraceStep::Close};
    ASSERT_EQ(records.size(), std::size(steps));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].step, steps[i]) << i;
        EXPECT_EQ(records[i].link, os::TraceLink::Udp);
        EXPECT_EQ(records[i].connection, records[0].connection);
        // The local end is the loopback address with the port the system chose.
        EXPECT_EQ(records[i].local.address, 0x7F000001u);
        EXPECT_NE(records[i].local.port, 0);
    }
    const os::TraceEndpoint far{0x7F000001, answerer.port()};
    EXPECT_EQ(records[0].timeoutMs, 150);
    // Opening has no far end yet, so its remote is empty.
    EXPECT_EQ(records[0].remote, os::TraceEndpoint{});
    EXPECT_EQ(records[1].remote, far);
    EXPECT_EQ(records[1].bytes, counting(0, 3));
    EXPECT_EQ(records[2].result, os::TraceResult::TimedOut);
    // The receive that timed out had no sender, so its remote stays empty.
    EXPECT_EQ(records[2].remote, os::TraceEndpoint{});
    EXPECT_EQ(records[3].result, os::TraceResult::Ok);
    EXPECT_EQ(records[3].remote, far);
    EXPECT_EQ(records[3].bytes, counting(10, 5));
}

TEST(UdpSocket, BadAddressesAndAClosedSocketSendAndReceiveNothing) {
    os::UdpSocket socket;
    // Before open, sending fails and receiving gives no value.
    EXPECT_FALSE(socket.sendTo("127.0.0.1", 9, counting(0, 1)));
    EXPECT_FALSE(socket.receive(8).has_value());
    EXPECT_FALSE(socket.open(100, false, "not-an-address"));
    // A failed open leaves the socket closed.
    EXPECT_FALSE(socket.isOpen());
    ASSERT_TRUE(socket.open(100, false, "127.0.0.1"));
    // An empty host is refused for sending, though dottedIpv4 reads it as the any-address.
    EXPECT_FALSE(socket.sendTo("", 9, counting(0, 1)));
    EXPECT_FALSE(socket.sendTo("localhost", 9, counting(0, 1))); // names are not looked up
}

} // namespace
} // namespace korvan
