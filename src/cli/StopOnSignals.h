#pragma once

#include <memory>
#include <stop_token>

namespace korvan::cli {

// Turns the system's requests to end korvanctl into a stop request while one long operation
// runs, so that it ends between two exchanges with its own result and message and no handler
// ever runs inside the core.
//
// On Linux: Ctrl+C (SIGINT) and SIGTERM. The two signals are blocked from construction on, and
// a watcher thread takes them with sigtimedwait. Construct it while korvanctl has no other
// thread, so that no thread is left to which the signals could still be delivered. On
// destruction the watcher ends, signals that came too late to stop anything are dropped and
// the previous signal mask is back.
//
// On Windows: Ctrl+C, Ctrl+Break and closing the console window, through a console control
// handler. Windows ends the process once the handler of a closing console returns, so that
// handler waits (a few seconds at most) until the operation has ended.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    [[nodiscard]] std::stop_token token() const { return source_.get_token(); }

private:
    struct Watch;
    std::stop_source source_;
    std::unique_ptr<Watch> watch_;
};

} // namespace korvan::cli
