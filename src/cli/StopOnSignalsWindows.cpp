#include "StopOnSignals.h"

#include <atomic>
#include <windows.h>

namespace korvan::cli {
namespace {

// The handler runs on a thread of its own that Windows starts; it reaches the operation
// through these.
std::atomic<std::stop_source*> running{nullptr};
HANDLE operationEnded = nullptr;

// Windows ends the process 5 s after a closing console's handler was called.
constexpr DWORD closeWaitMs = 4500;

BOOL WINAPI onConsoleEvent(DWORD event) {
    std::stop_source* source = running.load();
    if (source == nullptr)
        return FALSE; // nothing to stop: the default handling ends korvanctl
    source->request_stop();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(operationEnded, closeWaitMs);
    return TRUE;
}

} // namespace

struct StopOnSignals::Watch {};

StopOnSignals::StopOnSignals() {
    if (operationEnded == nullptr)
        operationEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(operationEnded);
    running = &source_;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopOnSignals::~StopOnSignals() {
    running = nullptr;
    SetEvent(operationEnded);
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

} // namespace korvan::cli
