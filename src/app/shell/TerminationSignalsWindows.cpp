#include "shell/TerminationSignals.h"

namespace korvan::gui {

// A window program on Windows gets no signals: closing it and ending the session reach it as
// window messages, which Qt turns into close events. Nothing is installed here.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::drain() {}

} // namespace korvan::gui
