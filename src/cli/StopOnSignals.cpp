/*
 * Linux side of StopOnSignals. The constructor blocks SIGINT and SIGTERM in the calling thread,
 * keeping the previous mask. It starts a watcher thread that turns each signal it takes into a
 * stop request on source_. The destructor ends the watcher, drops any signals still pending and
 * restores the mask.
 */
#include "StopOnSignals.h"

#include <atomic>
#include <ctime>
#include <signal.h>
#include <thread>

namespace korvan::cli {
namespace {

// How soon the watcher notices that the operation is over and it may end.
constexpr long watchPeriodNs = 100'000'000;

} // namespace

struct StopOnSignals::Watch {
    sigset_t signals{};
    sigset_t previous{};
    std::atomic<bool> finished{false};
    std::thread watcher;
};

StopOnSignals::StopOnSignals() : watch_(std::make_unique<Watch>()) {
    sigemptyset(&watch_->signals);
    sigaddset(&watch_->signals, SIGINT);
    sigaddset(&watch_->signals, SIGTERM);
    // The mask is set before the thread starts, so the watcher inherits the block, and only
    // sigtimedwait takes the two signals.
    pthread_sigmask(SIG_BLOCK, &watch_->signals, &watch_->previous);
    watch_->watcher = std::thread([this] {
        const timespec period{0, watchPeriodNs};
        // Each wait lasts at most 100 ms, so the watcher sees finished within about that.
        while (!watch_->finished)
            if (sigtimedwait(&watch_->signals, nullptr, &period) > 0)
                source_.request_stop();
    });
}

StopOnSignals::~StopOnSignals() {
    watch_->finished = true;
    watch_->watcher.join();
    const timespec none{0, 0};
    // A zero timeout drains the pending signals without waiting, so none arrives once the old mask
    // is back.
    while (sigtimedwait(&watch_->signals, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &watch_->previous, nullptr);
}

} // namespace korvan::cli
