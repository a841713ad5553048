#include "KeptRecords.h"
#include "os/SerialPort.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace korvan {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A pseudo-terminal whose line end the port opens by name; the test writes the far end's bytes
// into the other side a piece at a time.
class PseudoLine {
public:
    PseudoLine() {
        if (::openpty(&far_, &near_, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        path_ = ::ttyname(near_);
        // The far side writes bytes as they are, without turning line ends around.
        termios line{};
        ::tcgetattr(far_, &line);
        ::cfmakeraw(&line);
        ::tcsetattr(far_, TCSANOW, &line);
    }
    ~PseudoLine() {
        if (near_ >= 0)
            ::close(near_);
        if (far_ >= 0)
            ::close(far_);
    }
    PseudoLine(const PseudoLine&) = delete;
    PseudoLine& operator=(const PseudoLine&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

    void send(const Bytes& bytes) const {
        ASSERT_EQ(::write(far_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Waits, in a bounded poll, until the port has read all that reached its side of the line.
    // The test keeps that side open too, so it can ask how much is waiting there.
    void awaitRead() const {
        const auto limit = std::chrono::steady_clock::now() + 5s;
        int waiting = 1;
        while (std::chrono::steady_clock::now() < limit && ::ioctl(near_, FIONREAD, &waiting) == 0 &&
               waiting > 0)
            std::this_thread::yield();
    }

    // Waits, in a bounded poll, until `count` bytes have reached the port's side.
    void awaitArrived(int count) const {
        const auto limit = std::chrono::steady_clock::now() + 5s;
        int waiting = 0;
        while (std::chrono::steady_clock::now() < limit && ::ioctl(near_, FIONREAD, &waiting) == 0 &&
               waiting < count)
            std::this_thread::yield();
    }

    // What the port wrote, as far as it arrives with no pause of a second.
    [[nodiscard]] Bytes written(std::size_t count) const {
        Bytes bytes(count);
        std::size_t got = 0;
        pollfd waiting{far_, POLLIN, 0};
        while (got < count && ::poll(&waiting, 1, 1000) == 1) {
            const ssize_t n = ::read(far_, bytes.data() + got, count - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

private:
    int far_ = -1;
    int near_ = -1;
    std::string path_;
};

Bytes counting(std::size_t from, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(0x30 + from + i);
    return bytes;
}

struct PiecesCase {
    const char* what;
    std::vector<std::size_t> pieces; // sent one after another, each once the one before was read
    std::size_t n;
    int intervalMs;
    int totalMs;
    std::size_t expected;
    os::TraceResult result;
};

TEST(SerialPort, ReadGathersAnAnswerThatArrivesInPieces) {
    const PiecesCase cases[] = {
        {"whole in one piece", {8}, 8, 5000, 5000, 8, os::TraceResult::Ok},
        {"three pieces", {2, 3, 3}, 8, 5000, 5000, 8, os::TraceResult::Ok},
        {"one byte at a time", {1, 1, 1, 1}, 4, 5000, 5000, 4, os::TraceResult::Ok},
        {"more waiting than asked for", {12}, 8, 5000, 5000, 8, os::TraceResult::Ok},
        // The answer began, then the line fell silent for longer than the pause between bytes.
        {"a piece, then silence", {3}, 8, 100, 5000, 3, os::TraceResult::Short},
        {"silence", {}, 8, 50, 150, 0, os::TraceResult::TimedOut},
    };
    for (const PiecesCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::KeptRecords kept;
        const os::RecorderAttachment attached(&kept);
        PseudoLine line;
        os::SerialPort port;
        ASSERT_TRUE(port.open(line.path()));
        std::size_t sent = 0;
        if (!c.pieces.empty()) {
            line.send(counting(0, c.pieces.front()));
            sent = c.pieces.front();
        }
        auto received =
            std::async(std::launch::async, [&] { return port.read(c.n, c.intervalMs, c.totalMs); });
        for (std::size_t i = 1; i < c.pieces.size(); ++i) {
            line.awaitRead();
            line.send(counting(sent, c.pieces[i]));
            sent += c.pieces[i];
        }
        ASSERT_EQ(received.wait_for(10s), std::future_status::ready);
        const Bytes bytes = received.get();
        EXPECT_EQ(bytes, counting(0, c.expected));
        const std::vector<os::KeptTraceRecord> reads = kept.of(os::TraceStep::Receive);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].result, c.result);
        EXPECT_EQ(reads[0].bytes, bytes);
        EXPECT_EQ(reads[0].timeoutMs, c.totalMs);
        EXPECT_EQ(reads[0].device, line.path());
    }
}

TEST(SerialPort, LateBytesWaitForTheNextRead) {
    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    PseudoLine line;
    os::SerialPort port;
    ASSERT_TRUE(port.open(line.path()));
    line.send(counting(0, 6));
    EXPECT_EQ(port.read(6, 1000, 2000), counting(0, 6));
    // Bytes that come after the answer was taken wait for the next read, and are counted.
    line.send(counting(6, 4));
    line.awaitArrived(4);
    EXPECT_EQ(port.inputQueueLength(), 4u);
    EXPECT_TRUE(port.waitReadable(1000));
    EXPECT_EQ(port.read(4, 1000, 2000), counting(6, 4));
    EXPECT_FALSE(port.waitReadable(20));
    // A purge throws away what came late.
    line.send(counting(10, 3));
    line.awaitArrived(3);
    port.purge();
    EXPECT_EQ(port.inputQueueLength(), 0u);

    const Bytes request{0x01, 0x02, 0x0D, 0x0A};
    EXPECT_TRUE(port.write(request, 1000));
    EXPECT_EQ(line.written(request.size()), request);
    port.reportSilence(750);
    port.close();
    const std::vector<os::KeptTraceRecord> records = kept.records();
    const os::TraceStep steps[] = {os::TraceStep::Open, os::TraceStep::Receive, os::TraceStep::Receive,
                                   os::TraceStep::Send, os::TraceStep::Receive, os::TraceStep::Close};
    ASSERT_EQ(records.size(), std::size(steps));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].step, steps[i]) << i;
        EXPECT_EQ(records[i].link, os::TraceLink::Serial);
        EXPECT_EQ(records[i].connection, records[0].connection);
        EXPECT_EQ(records[i].device, line.path());
    }
    EXPECT_EQ(records[3].bytes, request);
    EXPECT_EQ(records[3].timeoutMs, 1000);
    EXPECT_EQ(records[4].result, os::TraceResult::TimedOut);
    EXPECT_EQ(records[4].timeoutMs, 750);
    EXPECT_TRUE(records[4].bytes.empty());
}

TEST(SerialPort, AClosedPortReadsAndWritesNothing) {
    test::KeptRecords kept;
    const os::RecorderAttachment attached(&kept);
    os::SerialPort port;
    EXPECT_TRUE(port.read(4, 10, 10).empty());
    EXPECT_FALSE(port.write(Bytes{1}, 10));
    EXPECT_FALSE(port.waitReadable(10));
    EXPECT_EQ(port.inputQueueLength(), 0u);
    port.reportSilence(10);
    EXPECT_TRUE(kept.records().empty());
}

} // namespace
} // namespace korvan
