#pragma once

// Runs the event loop until `done` holds; false after `ms`. `sliceMs` is the longest one pass of
// the loop waits for events, so a measured wait ends at most that late.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace pos::bench {

inline bool spinUntil(const std::function<bool()>& done, int ms = 20000, int sliceMs = 5) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

}  // namespace pos::bench
