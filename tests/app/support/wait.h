#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <ostream>

#include <QString>
#include <QStringList>

// Readable values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}

namespace pos::test {

// Runs a task to its end on the event loop.
template <class T>
auto runTask(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

// Spins the event loop until `done` or the time is up; true when done.
template <class F>
bool spinUntil(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace pos::test
