#pragma once

// Pure work the UI thread need not wait for (reading a large stored menu), run on Qt's global
// thread pool. The function touches nothing shared: it gets only what it captured by value, so
// it must not capture pointers into the session or the client. The awaiting coroutine resumes on
// its own thread with the result, or fails with pos::Error carrying the function's error text.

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

template <class F>
QCoro::Task<std::invoke_result_t<F&>> onWorker(F f) {
    using T = std::invoke_result_t<F&>;
    struct Outcome {
        std::optional<T> value;
        std::string error;
    };
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, f = std::move(f)]() mutable {
        Outcome o;
        try {
            o.value.emplace(f());
        } catch (const std::exception& e) {
            o.error = e.what();
        }
        promise->addResult(std::move(o));
        promise->finish();
    });
    Outcome done = co_await future;
    if (!done.value) throw Error(done.error.empty() ? "the work failed" : done.error);
    co_return std::move(*done.value);
}

}  // namespace pos
