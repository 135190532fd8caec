#pragma once

// Pure work the UI thread need not wait for (reading a large stored menu), run on one worker
// thread of its own: one, so that on a two-core till the UI thread keeps a core while the work
// runs (Qt's global pool would start one thread per core). The function touches nothing shared:
// it gets only what it captured by value, so it must not capture pointers into the session or
// the client. Work runs in the order it was started. The awaiting coroutine resumes on its own
// thread with the result, or fails with pos::Error carrying the function's error text. Work of
// a higher `priority` waiting in the queue runs before the rest (what a first screen needs).

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include "core/error.h"

namespace pos {

inline QThreadPool& workerLane() {
    static QThreadPool* lane = [] {
        auto* p = new QThreadPool;  // left to the end of the process, as Qt's global pool is
        p->setMaxThreadCount(1);
        return p;
    }();
    return *lane;
}

template <class F>
QCoro::Task<std::invoke_result_t<F&>> onWorker(F f, int priority = 0) {
    using T = std::invoke_result_t<F&>;
    struct Outcome {
        std::optional<T> value;
        std::string error;
    };
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    workerLane().start([promise, f = std::move(f)]() mutable {
        Outcome o;
        try {
            o.value.emplace(f());
        } catch (const std::exception& e) {
            o.error = e.what();
        }
        promise->addResult(std::move(o));
        promise->finish();
    }, priority);
    Outcome done = co_await future;
    if (!done.value) throw Error(done.error.empty() ? "the work failed" : done.error);
    co_return std::move(*done.value);
}

}  // namespace pos
