/*
 * Drives a Windows serial port at 19200 baud, 8 data bits, no parity, one stop bit, with DTR and
 * RTS on and no flow control. When a recorder was attached at open, each step is reported under
 * one connection number. open configures the line, clears both queues and draws the number. write
 * sets a total write time-out on each call. read and waitReadable poll the input queue in steps of
 * at most 2 ms, because ReadFile returns at once with whatever has arrived. fd_ holds the handle
 * and is -1 while closed.
 */
#include "os/SerialPort.h"

#include "WindowsText.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <windows.h>

namespace korvan::os {
namespace {

using Clock = std::chrono::steady_clock;

// The port keeps its handle in the int: Windows gives kernel handles 32 significant bits.
HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

// A deadline already passed gives 0, never a negative wait.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// COM10 and above are reachable only through the device namespace; "COM3" is taken as is.
std::wstring devicePath(const std::string& device) {
    // A name already in the device namespace is kept; "COM12" becomes "\\.\COM12".
    if (device.starts_with("\\\\.\\"))
        return widen(device);
    return L"\\\\.\\" + widen(device);
}

bool setLine(HANDLE port) {
    DCB line{};
    line.DCBlength = sizeof line;
    if (!GetCommState(port, &line))
        return false;
    line.BaudRate = CBR_19200;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fNull = FALSE;
    line.fAbortOnError = FALSE;
    if (!SetCommState(port, &line))
        return false;
    // Reads answer at once with what has arrived; the waits are ours (waitReadable).
    COMMTIMEOUTS timeouts{};
    // MAXDWORD here, with the other read time-outs at zero, makes ReadFile return immediately with
    // whatever is buffered, possibly nothing.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    return SetCommTimeouts(port, &timeouts) != 0;
}

DWORD queued(HANDLE port) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status))
        return 0;
    // Gives 0 when the status cannot be read, so a failing port looks silent.
    return status.cbInQue;
}

// Waits for received bytes in short steps: a pending WaitCommEvent cannot be given a limit
// without overlapped I/O, which the rest of this class does not need.
bool waitQueued(HANDLE port, int milliseconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (queued(port) > 0)
            return true;
        const int left = remainingMs(deadline);
        if (left == 0)
            return false;
        // Sleeps at most 2 ms, and less when the deadline is nearer; a 0 ms wait checks the queue
        // once.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
    }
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
    // Records a time-out for a caller whose wait ended without data, on traced ports only.
    if (connectionId_ != 0)
        report(TraceStep::Receive, TraceResult::TimedOut, timeoutMs, {});
}

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open(const std::string& device) {
    close();
    // No sharing: a second program cannot open the port while we hold it.
    HANDLE port = CreateFileW(devicePath(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return false;
    fd_ = static_cast<int>(reinterpret_cast<std::intptr_t>(port));
    if (!setLine(port)) {
        close();
        return false;
    }
    // Drops anything left queued in either direction before the port is used.
    purge();
    if (attachedRecorder() != nullptr) {
        connectionId_ = nextTraceConnection();
        device_ = device;
        report(TraceStep::Open, TraceResult::Ok, 0, {});
    }
    return true;
}

void SerialPort::close() {
    if (fd_ >= 0) {
        CloseHandle(handleOf(fd_));
        // Reported after CloseHandle; device_ still names the port for the record.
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
    HANDLE port = handleOf(fd_);
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(port, &timeouts))
        return false;
    // At least 1 ms, because a zero constant with a zero multiplier would put no limit on the
    // write.
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max(timeoutMs, 1));
    timeouts.WriteTotalTimeoutMultiplier = 0;
    if (!SetCommTimeouts(port, &timeouts))
        return false;
    DWORD written = 0;
    // A write cut short by the time-out counts as failure.
    return WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::size_t SerialPort::inputQueueLength() const {
    return fd_ < 0 ? 0 : queued(handleOf(fd_));
}

bool SerialPort::waitReadable(int milliseconds) const {
    return fd_ >= 0 && waitQueued(handleOf(fd_), milliseconds);
}

std::vector<std::uint8_t> SerialPort::read(std::size_t n, int intervalMs, int totalMs) {
    std::vector<std::uint8_t> bytes(n);
    std::size_t filled = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    while (fd_ >= 0 && filled < n) {
        // The first byte may take all of totalMs; after it, a gap longer than intervalMs ends the
        // read. E.g. n=10, intervalMs=20, totalMs=500 waits up to 500 ms for the first byte, then
        // stops after 20 ms of silence.
        const int wait = filled == 0 ? remainingMs(deadline) : std::min(intervalMs, remainingMs(deadline));
        if (!waitQueued(handleOf(fd_), wait))
            break;
        DWORD got = 0;
        if (!ReadFile(handleOf(fd_), bytes.data() + filled, static_cast<DWORD>(n - filled), &got, nullptr))
            break;
        filled += got;
    }
    bytes.resize(filled);
    // No bytes is TimedOut, fewer than n is Short, and n is Ok; totalMs is recorded as the
    // time-out.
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
        PurgeComm(handleOf(fd_), PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
}

} // namespace korvan::os
