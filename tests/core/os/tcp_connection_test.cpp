#include "KeptRecords.h"
#include "os/TcpConnection.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace korvan {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The far end of a connection on 127.0.0.1, written by the test a piece at a time.
class LoopbackPeer {
public:
    LoopbackPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket on 127.0.0.1";
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer() {
        if (peer_ >= 0)
            ::close(peer_);
        if (listener_ >= 0)
            ::close(listener_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }

    // Closes the far end of the connection.
    void hangUp() {
        if (peer_ >= 0)
            ::close(peer_);
        peer_ = -1;
    }

    // Takes the connection the client made; waits at most two seconds for it.
    bool accept() {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) != 1)
            return false;
        sockaddr_in client{};
        socklen_t length = sizeof client;
        peer_ = ::accept4(listener_, reinterpret_cast<sockaddr*>(&client), &length, SOCK_CLOEXEC);
        clientPort_ = ntohs(client.sin_port);
        return peer_ >= 0;
    }

    void send(const Bytes& bytes) const {
        ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    // Waits, in a bounded poll, until the client has read all that was sent to it; the next
    // piece then arrives while the client's receive loop is waiting for more.
    void awaitRead() const {
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (unreadByClient() != 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    }

private:
    // The bytes in the client's receive queue, as the system's table of TCP sockets says;
    // 0 when the table cannot be read.
    [[nodiscard]] long unreadByClient() const {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        char wanted[32];
        std::snprintf(wanted, sizeof wanted, "0100007F:%04X 0100007F:%04X", clientPort_, port_);
        while (std::getline(table, line)) {
            const auto at = line.find(wanted);
            if (at == std::string::npos)
                continue;
            // "local remote state tx_queue:rx_queue"
            std::istringstream fields(line.substr(at));
            std::string local, remote, state, queues;
            fields >> local >> remote >> state >> queues;
            const auto colon = queues.find(':');
            return colon == std::string::npos ? 0 : std::stol(queues.substr(colon + 1), nullptr, 16);
        }
        return 0;
    }

    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    std::uint16_t clientPort_ = 0;
};

Bytes counting(std::size_t from, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

struct PiecesCase {
    const char* what;
    std::vector<std::size_t> pieces; // sent one after another, each once the one before was read
    std::size_t minimum;
    std::size_t maximum;
    std::size_t expected;
    os::TraceResult result;
};

TEST(TcpConnection, ReceiveGathersAReplyThatArrivesInPieces) {
    const PiecesCase cases[] = {
        {"whole in one piece", {8}, 8, 64, 8, os::TraceResult::Ok},
        {"three pieces", {2, 3, 3}, 8, 64, 8, os::TraceResult::Ok},
        {"one byte at a time", {1, 1, 1, 1, 1}, 5, 5, 5, os::TraceResult::Ok},
        {"the last piece goes past the minimum", {4, 6}, 8, 64, 10, os::TraceResult::Ok},
        {"more waiting than the most asked for", {12}, 8, 10, 10, os::TraceResult::Ok},
        {"a piece, then silence", {3}, 8, 64, 3, os::TraceResult::Short},
        {"silence", {}, 8, 64, 0, os::TraceResult::TimedOut},
    };
    for (const PiecesCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::KeptRecords kept;
        const os::RecorderAttachment attached(&kept);
        LoopbackPeer peer;
        os::TcpConnection connection;
        // The time-out is long for the cases that complete and ends the two that do not.
        const bool completes = c.result == os::TraceResult::Ok;
        ASSERT_EQ(connection.open(completes ? 5000 : 200, 1000), os::NetStatus::Ok);
        ASSERT_EQ(connection.connect("127.0.0.1", peer.port(), 2000), os::NetStatus::Ok);
        ASSERT_TRUE(peer.accept());
        if (!c.pieces.empty())
            peer.send(counting(0, c.pieces.front()));
        auto received =
            std::async(std::launch::async, [&] { return connection.receive(c.minimum, c.maximum); });
        std::size_t sent = c.pieces.empty() ? 0 : c.pieces.front();
        for (std::size_t i = 1; i < c.pieces.size(); ++i) {
            peer.awaitRead();
            peer.send(counting(sent, c.pieces[i]));
            sent += c.pieces[i];
        }
        ASSERT_EQ(received.wait_for(10s), std::future_status::ready);
        const Bytes bytes = received.get();
        EXPECT_EQ(bytes, counting(0, c.expected));
        const std::vector<os::KeptTraceRecord> receives = kept.of(os::TraceStep::Receive);
        ASSERT_EQ(receives.size(), 1u);
        EXPECT_EQ(receives[0].result, c.result);
        EXPECT_EQ(receives[0].bytes, bytes);
        EXPECT_EQ(receives[0].timeoutMs, completes ? 5000 : 200);
    }
}

TEST(TcpConnection, LateBytesWaitForTheNextReceive) {
    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    LoopbackPeer peer;
    os::TcpConnection connection;
    ASSERT_EQ(connection.open(2000, 1000), os::NetStatus::Ok);
    ASSERT_EQ(connection.connect("127.0.0.1", peer.port(), 2000), os::NetStatus::Ok);
    ASSERT_TRUE(peer.accept());
    peer.send(counting(0, 6));
    EXPECT_EQ(connection.receive(6, 64), counting(0, 6));
    // Bytes that come after the answer was taken belong to the next one.
    peer.send(counting(6, 4));
    EXPECT_EQ(connection.receive(4, 64), counting(6, 4));
    // A request goes out whole, and the trace tells the open, both receives and the send.
    const Bytes request{0xA5, 0x5A, 0x00};
    EXPECT_EQ(connection.sendAll(request), os::NetStatus::Ok);
    connection.close();
    const std::vector<os::KeptTraceRecord> records = kept.records();
    ASSERT_EQ(records.size(), 5u);
    const os::TraceStep steps[] = {os::TraceStep::Open, os::TraceStep::Receive, os::TraceStep::Receive,
                                   os::TraceStep::Send, os::TraceStep::Close};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].step, steps[i]) << i;
        EXPECT_EQ(records[i].link, os::TraceLink::Tcp);
        EXPECT_EQ(records[i].connection, records[0].connection);
        EXPECT_EQ(records[i].remote, (os::TraceEndpoint{0x7F000001, peer.port()}));
        EXPECT_EQ(records[i].local.address, 0x7F000001u);
        EXPECT_NE(records[i].local.port, 0);
    }
    EXPECT_EQ(records[0].timeoutMs, 2000);
    EXPECT_EQ(records[3].bytes, request);
    EXPECT_EQ(records[3].timeoutMs, 1000);
}

TEST(TcpConnection, APeerThatClosesEndsTheWaitWithWhatCame) {
    LoopbackPeer peer;
    os::TcpConnection connection;
    ASSERT_EQ(connection.open(5000, 1000), os::NetStatus::Ok);
    ASSERT_EQ(connection.connect("127.0.0.1", peer.port(), 2000), os::NetStatus::Ok);
    ASSERT_TRUE(peer.accept());
    peer.send(counting(0, 3));
    const auto began = std::chrono::steady_clock::now();
    auto received = std::async(std::launch::async, [&] { return connection.receive(8, 64); });
    peer.awaitRead();
    peer.hangUp();
    ASSERT_EQ(received.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(received.get(), counting(0, 3));
    // The close ended the wait, not the five-second time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 4s);
}

TEST(TcpConnection, NothingIsRecordedWithoutARecorderAndAClosedConnectionReceivesNothing) {
    LoopbackPeer peer;
    os::TcpConnection connection;
    EXPECT_TRUE(connection.receive(1, 8).empty());
    EXPECT_EQ(connection.sendAll(Bytes{1}), os::NetStatus::SendFailed);
    ASSERT_EQ(connection.open(200, 0), os::NetStatus::Ok);
    ASSERT_EQ(connection.connect("127.0.0.1", peer.port(), 2000), os::NetStatus::Ok);
    ASSERT_TRUE(peer.accept());
    EXPECT_TRUE(connection.receive(4, 0).empty()); // room for nothing: no wait
    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    // Attached after the connection was made: its steps stay unrecorded.
    peer.send(counting(0, 4));
    EXPECT_EQ(connection.receive(4, 4), counting(0, 4));
    connection.close();
    EXPECT_TRUE(kept.records().empty());
}

} // namespace
} // namespace korvan
