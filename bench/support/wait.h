#pragma once

// Runs the event loop until `done` holds; false after `ms`. `sliceMs` is the longest one pass of
// the loop waits for events, so a measured wait ends at most that late.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <functional>

namespace pos::bench {

// One pass of the event loop as the application's own loop runs it. A benchmark has no running
// loop, and processEvents called outside one leaves the objects scheduled for deletion (views'
// delegates, finished replies) in place: they pile up over the runs and the QML heap they hold
// makes every later garbage collection slower.
inline void runEvents(int sliceMs = 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a frame of the application handles besides drawing: the events posted to the thread (a
// picture decoded, a reply finished) and the deletions. Timers are left out: the window's own
// update timer would draw the frame a second time, and the views' incubation of the cards past
// the edge runs in the idle time between frames.
inline void runPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline bool spinUntil(const std::function<bool()>& done, int ms = 20000, int sliceMs = 5) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        runEvents(sliceMs);
    }
    return true;
}

}  // namespace pos::bench
