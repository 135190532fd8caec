/*
 * Runs the confirm page once with confirm() and once with cancel() on a closed order in the
 * session; both must clear that order and go to the floor plan, and just the receipt differs: one
 * for confirm, none for cancel.
 */
#include <gtest/gtest.h>

#include "app/common/app_localizations.h"
#include "app/payment/confirm_page_controller.h"
#include "support/fake_payments.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

TEST(ConfirmPage, ConfirmPrintsOneMoreReceiptCancelNoneBothLeaveToTheFloorPlan) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        AppLocalizations loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang"));
        AppShell shell(&loc);
        ShellSpies spies(shell);
        FakeBackend backend;
        backend.order = makeOrder(77, makeTable(4, "A3"), "close");
        FakePayments service;
        ConfirmPageController page;
        wire(page, &backend, &shell);
        // The template argument stores the pointer as PaymentService*; left to deduction it would
        // be a FakePayments*, another type to QVariant.
        page.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
        if (confirm)
            page.confirm();
        else
            page.cancel();
        // Asserted, because last() below needs at least one recorded route.
        ASSERT_TRUE(spinUntil([&] { return !spies.routes.isEmpty(); }));
        EXPECT_EQ(service.receipts, confirm ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_FALSE(backend.order.has_value());
        EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
        EXPECT_EQ(spies.routes.last().at(1).toString(), QStringLiteral("/0"));
        EXPECT_FALSE(page.busy());
    }
}

}  // namespace
}  // namespace pos::test
