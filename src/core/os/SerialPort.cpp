/*
 * Drives a raw serial line with POSIX calls: open takes the device exclusively, sets raw 19200 8N1
 * and purges, and write and read wait with poll against their own deadlines. A port opened while a
 * recorder is attached reports each open, send, receive and close under its connection number, and
 * a connectionId_ of 0 silences the reports. close gives up the exclusive flag before it closes
 * the descriptor.
 */
#include "os/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace korvan::os {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped to 0 once the deadline has passed, so poll returns at once instead of blocking without
// limit on a negative time-out.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Sets 8 data bits, no parity, one stop bit and no hardware or software flow control; CLOCAL makes
// the line ignore the modem control lines.
bool setLine(int fd) {
    termios line{};
    if (tcgetattr(fd, &line) != 0)
        return false;
    cfmakeraw(&line);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CREAD | CLOCAL;
    line.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF);
    // With VMIN and VTIME at 0 a read returns at once with whatever is there, and poll does the
    // waiting.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return cfsetispeed(&line, B19200) == 0 && cfsetospeed(&line, B19200) == 0 &&
           tcsetattr(fd, TCSANOW, &line) == 0;
}

} // namespace

void SerialPort::report(TraceStep step, TraceResult result, int timeoutMs,
                        std::span<const std::uint8_t> bytes) const {
    if (ExchangeRecorder* recorder = attachedRecorder())
        recorder->record({std::chrono::system_clock::now(),
                          TraceLink::Serial,
                          step,
                          result,
                          connectionId_,
                          {},
                          {},
                          device_,
                          timeoutMs,
                          bytes});
}

void SerialPort::reportSilence(int timeoutMs) const {
    if (connectionId_ != 0)
        report(TraceStep::Receive, TraceResult::TimedOut, timeoutMs, {});
}

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open(const std::string& device) {
    close();
    // O_NONBLOCK makes read and write return EAGAIN instead of blocking, and O_NOCTTY keeps the
    // line from becoming the controlling terminal.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    // Not shared: a second program cannot open the port while we hold it.
    if (ioctl(fd_, TIOCEXCL) != 0 || !setLine(fd_)) {
        close();
        return false;
    }
    purge();
    // The number is taken only when a recorder is attached at open; a recorder attached later
    // records nothing for this opening.
    if (attachedRecorder() != nullptr) {
        connectionId_ = nextTraceConnection();
        device_ = device;
        report(TraceStep::Open, TraceResult::Ok, 0, {});
    }
    return true;
}

void SerialPort::close() {
    if (fd_ >= 0) {
        // The exclusive flag stays with the line while another party (a pseudo-terminal's
        // owner) holds it open: give it up so that the next open succeeds.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        if (connectionId_ != 0)
            report(TraceStep::Close, TraceResult::Ok, 0, {});
    }
    fd_ = -1;
    connectionId_ = 0;
}

bool SerialPort::write(std::span<const std::uint8_t> bytes, int timeoutMs) {
    if (fd_ < 0)
        return false;
    const bool whole = writeAll(bytes, timeoutMs);
    if (connectionId_ != 0)
        report(TraceStep::Send, whole ? TraceResult::Ok : TraceResult::Failed, timeoutMs, bytes);
    return whole;
}

bool SerialPort::writeAll(std::span<const std::uint8_t> bytes, int timeoutMs) {
    // One deadline covers the whole write, however many partial writes it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        // A zero return, EAGAIN or EINTR go on to wait for room, while any other error ends the
        // write.
        if (wrote < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd waiting{fd_, POLLOUT, 0};
        // Fails only when poll found no room and the deadline has also passed; an interrupted poll
        // before the deadline goes back to retry the write.
        if (::poll(&waiting, 1, remainingMs(deadline)) <= 0 && remainingMs(deadline) == 0)
            return false;
    }
    return true;
}

std::size_t SerialPort::inputQueueLength() const {
    int waiting = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0)
        return 0;
    return static_cast<std::size_t>(waiting);
}

bool SerialPort::waitReadable(int milliseconds) const {
    if (fd_ < 0)
        return false;
    pollfd waiting{fd_, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&waiting, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (waiting.revents & POLLIN) != 0;
}

std::vector<std::uint8_t> SerialPort::read(std::size_t n, int intervalMs, int totalMs) {
    std::vector<std::uint8_t> bytes(n);
    std::size_t filled = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    while (fd_ >= 0 && filled < n) {
        pollfd waiting{fd_, POLLIN, 0};
        // The first byte may take all the remaining time, and later bytes wait the shorter of the
        // interval and the time left, e.g. intervalMs 50 with 400 ms left waits 50.
        const int wait = filled == 0 ? remainingMs(deadline) : std::min(intervalMs, remainingMs(deadline));
        const int ready = ::poll(&waiting, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = ::read(fd_, bytes.data() + filled, n - filled);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    if (connectionId_ != 0)
        report(TraceStep::Receive,
               filled == 0  ? TraceResult::TimedOut
               : filled < n ? TraceResult::Short
                            : TraceResult::Ok,
               totalMs, bytes);
    return bytes;
}

void SerialPort::purge() {
    if (fd_ >= 0)
        tcflush(fd_, TCIOFLUSH);
}

} // namespace korvan::os
