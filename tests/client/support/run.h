#pragma once

// Runs a task to its end in a nested event loop and hands back its result or its error.
// QCoro::waitFor of QCoro 0.8 never returns when the task fails, so the error is caught inside.

#include <exception>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace pos::test {

template <class T>
T run(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    auto wrap = [](QCoro::Task<T> t, std::optional<T>& out, std::exception_ptr& err) -> QCoro::Task<void> {
        try {
            out.emplace(co_await std::move(t));
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(wrap(std::move(task), result, error));
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void run(QCoro::Task<void> task) {
    std::exception_ptr error;
    auto wrap = [](QCoro::Task<void> t, std::exception_ptr& err) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(wrap(std::move(task), error));
    if (error) std::rethrow_exception(error);
}

}  // namespace pos::test
