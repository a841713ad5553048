#include "os/SerialPort.h"

#include "WindowsText.h"
#include "os/Deadline.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <windows.h>

namespace korvan::os {
namespace {

// The port keeps its handle in the int: Windows gives kernel handles 32 significant bits.
HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

// COM10 and above are reachable only through the device namespace; "COM3" is taken as is.
std::wstring devicePath(const std::string& device) {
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
    timeouts.ReadIntervalTimeout = MAXDWORD;
    return SetCommTimeouts(port, &timeouts) != 0;
}

DWORD queued(HANDLE port) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status))
        return 0;
    return status.cbInQue;
}

// Waits for received bytes in short steps: a pending WaitCommEvent cannot be given a limit
// without overlapped I/O, which the rest of this class does not need.
bool waitQueued(HANDLE port, int milliseconds) {
    const Deadline deadline(milliseconds);
    for (;;) {
        if (queued(port) > 0)
            return true;
        const int left = deadline.remainingMs();
        if (left == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
    }
}

} // namespace

bool SerialPort::openLine(const std::string& device) {
    // No sharing: a second program cannot open the port while we hold it.
    HANDLE port = CreateFileW(devicePath(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return false;
    fd_ = static_cast<int>(reinterpret_cast<std::intptr_t>(port));
    return setLine(port);
}

void SerialPort::releaseLine() {
    CloseHandle(handleOf(fd_));
}

bool SerialPort::writeAll(std::span<const std::uint8_t> bytes, int timeoutMs) {
    HANDLE port = handleOf(fd_);
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(port, &timeouts))
        return false;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max(timeoutMs, 1));
    timeouts.WriteTotalTimeoutMultiplier = 0;
    if (!SetCommTimeouts(port, &timeouts))
        return false;
    DWORD written = 0;
    return WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::size_t SerialPort::inputQueueLength() const {
    return fd_ < 0 ? 0 : queued(handleOf(fd_));
}

bool SerialPort::waitReadable(int milliseconds) const {
    return fd_ >= 0 && waitQueued(handleOf(fd_), milliseconds);
}

std::size_t SerialPort::readInto(std::span<std::uint8_t> bytes, int intervalMs, int totalMs) {
    const std::size_t n = bytes.size();
    std::size_t filled = 0;
    const Deadline deadline(totalMs);
    while (fd_ >= 0 && filled < n) {
        const int wait = nextByteWaitMs(filled, intervalMs, deadline.remainingMs());
        if (!waitQueued(handleOf(fd_), wait))
            break;
        DWORD got = 0;
        if (!ReadFile(handleOf(fd_), bytes.data() + filled, static_cast<DWORD>(n - filled), &got, nullptr))
            break;
        filled += got;
    }
    return filled;
}

void SerialPort::purge() {
    if (fd_ >= 0)
        PurgeComm(handleOf(fd_), PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
}

} // namespace korvan::os
