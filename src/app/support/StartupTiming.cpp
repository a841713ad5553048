/*
 * Times start-up: markMainEntered starts a static timer, and when the KORVAN_STARTUP_TIMING
 * variable is set, reportFirstPaint attaches a filter that prints the times at the window's first
 * paint, then removes and deletes itself.
 */
#include "support/StartupTiming.h"

#include "os/ProcessStart.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace korvan::gui {
namespace {

QElapsedTimer& sinceMain() {
    static QElapsedTimer timer;
    return timer;
}

} // namespace

void StartupTiming::markMainEntered() {
    sinceMain().start();
}

bool StartupTiming::enabled() {
    return std::getenv("KORVAN_STARTUP_TIMING") != nullptr;
}

void StartupTiming::reportFirstPaint(QWidget* window) {
    if (!enabled() || window == nullptr)
        return;
    // The filter is parented to the window, so it is deleted with the window if no paint arrives.
    window->installEventFilter(new StartupTiming(window));
}

bool StartupTiming::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        std::fprintf(stderr,
                     "korvan: main window shown %lld ms after main() began, %lld ms after process start\n",
                     static_cast<long long>(sinceMain().elapsed()), os::millisecondsSinceProcessStart());
        std::fflush(stderr);
        watched->removeEventFilter(this);
        deleteLater();
    }
    // Returning false lets every event, the paint too, reach the window.
    return false;
}

} // namespace korvan::gui
