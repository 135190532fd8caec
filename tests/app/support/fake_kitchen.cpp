/*
 * Logs each kitchen read or write, then optionally parks it on a signal until the test releases
 * it.
 */
#include "support/fake_kitchen.h"

#include <qcoro/qcorosignal.h>

#include "core/error.h"

namespace pos::test {

QCoro::Task<Kitchen> FakeKitchen::fetchKitchen() {
    calls << QStringLiteral("fetchKitchen");
    // A release emitted before this wait begins is lost. kitchenThrows and the answer are read
    // after it.
    if (holdFetch) co_await qCoro(this, &FakeKitchen::fetchReleased);
    if (kitchenThrows) throw Error("Failed to load kitchen 500");
    co_return Kitchen(kitchenAnswer);  // QCoro 0.8 moves from a co_returned lvalue
}

QCoro::Task<bool> FakeKitchen::upsertKitchen(Kitchen kitchen) {
    calls << QStringLiteral("upsertKitchen");
    upserts.push_back(kitchen);
    if (holdUpsert) co_await qCoro(this, &FakeKitchen::upsertReleased);
    co_return upsertResult;
}

}  // namespace pos::test
