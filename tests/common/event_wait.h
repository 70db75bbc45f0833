#pragma once
// Runs the Qt event loop as the program's runs it (waiting for events, no pauses
// between them), for tests and benchmarks whose lines are read beside the loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace testutil {

// Until pred holds (true) or ms have passed (false).
template <typename Pred>
bool RunEventsUntil(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(1);
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void RunEventsFor(int ms) {
    RunEventsUntil([] { return false; }, ms);
}

}  // namespace testutil
