/*
 * Drives the payment screen's controller and the QR page's controller through their public calls,
 * with a fake backend and a fake payment service in place of the real ones. A test prices a bill,
 * makes it the backend's current order, starts a controller and spins the event loop until its
 * state leaves 0. Dialogs and QR pages come out as signals, which the fixtures record so that a
 * test can answer them by id. Results are then read from three places: the controller's getters,
 * the calls the fake service recorded, and the messages, alerts and routes caught by the shell
 * spies. A bill must be priced after the shop settings are changed, because its total is worked
 * out when it is built.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <qcoro/qcorotimer.h>
#include <QSignalSpy>
#include <QTimer>

#include "app/common/app_localizations.h"
#include "app/payment/payment_controller.h"
#include "app/payment/qr_page_controller.h"
#include "client/support/run.h"
#include "core/promptpay.h"
#include "support/fake_payments.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// One string serves as both the method key and the shown name, so a test can look for "Cash" in
// the dialog's labels and in the sent payment alike. `delivery` is the order type that the method
// brings, 1 delivery app, 2 take away, 3 dine in. `gateway` decides which QR button the method
// gets.
Payment method(std::string method, std::int64_t delivery, bool keypad = true, std::string gateway = "") {
    Payment p;
    p.method = method;
    p.name = method;
    p.deliveryMethod = delivery;
    p.keypadEnable = keypad;
    p.gateway = std::move(gateway);
    return p;
}

// A dine-in bill of one dish at `price`, priced for `setting`.
Order bill(double price, const ShopSetting& setting, std::int64_t type = kDineIn) {
    // The fixed values here come back in the tests: id 321 in the title, in the closing message
    // and in the call to the bank, "A3" and "window" at the end of the subtitle.
    ShopTable table;
    table.id = 4;
    table.name = "A3";
    table.comment = "window";
    Order o = Order::init(321, table, "Hall");
    o.status = "active";
    CategoryItem dish;
    dish.id = 101;
    dish.name = "Pad thai";
    dish.price = price;
    dish.chkcoupon = 1;
    o.items.push_back(CartItem::fromCatItem(dish, "", 1));
    // The type has to be set before updateTotal, since the total depends on it: with the service
    // charge enabled, a dish at 107 comes to 118 for dine in and to 107 for take away.
    o.delivery_method = type;
    o.updateTotal(setting);
    return o;
}

// One dialogRequested signal as it arrived. The id is what answer() and dismiss() need to reach
// that dialog, and the kind is kept as text so that a failed comparison prints something readable.
struct Asked {
    int id = 0;
    QString kind;
    QVariantMap args;
};

// Shared set-up: an English shell, a cashier, a THB shop and one controller, wired but not
// started. A test changes the backend or the service first and then calls open(), so that loading
// sees the change.
class PaymentTest : public ::testing::Test {
protected:
    PaymentTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        backend.user = makeUser(kCashier);
        backend.shop = makeShop();
        backend.shop->currency = "THB";
        backend.shop->currencySymbol = "฿";
        // VAT included, no service charge: the total is the menu price.
        backend.shop->setting.vat_exclude = 0;
        backend.shop->setting.services_charge_enable = 0;
        wire(ctl, &backend, &shell);
        // The template argument makes the variant hold a PaymentService* and not a FakePayments*.
        // The property is set by name at run time, so a wrong type here would not be caught by the
        // compiler.
        ctl.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
        // With no lock, choose() can open the method dialog several times in a row. The test of
        // the guard sets a long one for itself.
        ctl.setSelectLockMs(0);
        // Short, so that the test which waits for the warning to go out again finishes quickly.
        ctl.setWarningInterval(20);
        QObject::connect(&ctl, &PaymentController::dialogRequested,
                         [this](int id, Dialog dialog, const QVariantMap& args) {
                             dialogs.push_back({id, dialogName(dialog), args});
                         });
    }

    // Waits for the state to leave 0 and not for 1, because a failed load ends in 2 and uses this
    // helper too. A failed ASSERT returns from the helper alone; the test that called it goes on.
    void open(Order order) {
        backend.order = std::move(order);
        ctl.start();
        ASSERT_TRUE(spinUntil([&] { return ctl.state() != 0; }));
    }
    // Chooses the method at `index` through its dialog.
    void choose(int index) {
        // The count is compared straight after the call, so the dialog has to be requested
        // synchronously. A call dropped by the select lock would leave the count as it was and
        // fail here, before an older dialog could be answered by mistake.
        const std::size_t before = dialogs.size();
        ctl.chooseMethod();
        ASSERT_EQ(dialogs.size(), before + 1);
        ASSERT_EQ(dialogs.back().kind, QStringLiteral("single"));
        ctl.answer(dialogs.back().id, QString::number(index));
    }
    void typeKeys(const QStringList& keys) {
        for (const QString& k : keys) ctl.key(k);
    }

    // Members are built in this order and destroyed in reverse. The shell takes the address of
    // `loc` and the spies take the shell, so these three cannot be swapped. The controller comes
    // after the shell, backend and service it points to, so it is gone before they are.
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    FakeBackend backend;
    FakePayments service;
    PaymentController ctl;
    std::vector<Asked> dialogs;
};

// Checks the screen as first loaded, before a method is chosen: received is already filled with
// the total, so a customer who pays the exact amount needs no typing.
TEST_F(PaymentTest, OpensWithThePlaceholderTheMethodsAndTheTotalAsReceived) {
    open(bill(123, backend.shop->setting));
    EXPECT_EQ(ctl.state(), 1);
    EXPECT_FALSE(ctl.methodChosen());
    EXPECT_EQ(ctl.methodName(), QStringLiteral("Please Select"));
    EXPECT_EQ(ctl.methods(), Payment::builtIn());
    EXPECT_EQ(ctl.received(), QStringLiteral("123.00"));
    // After the total itself come the next multiples of 5, 10, 20, 50, 100, 500 and 1000 at or
    // above it: 123 gives 125, 130, 140, 150, 200, 500 and 1000.
    EXPECT_EQ(ctl.suggestions(), (std::vector<double>{123, 125, 130, 140, 150, 200, 500, 1000}));
    // The first row leaves out the amount already received.
    const QVariantList first = ctl.firstSuggestions();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].toMap()[QStringLiteral("label")].toString(), QStringLiteral("125"));
    // The two rows hold 2 and 3 entries, so they show fewer amounts than the eight in the full
    // list.
    EXPECT_EQ(ctl.secondSuggestions().size(), 3);
    EXPECT_EQ(ctl.title(), QStringLiteral("%1 #321").arg(shell.tr(QStringLiteral("receipt"))));
    EXPECT_TRUE(ctl.subtitle().endsWith(QStringLiteral("A3 | window")));
}

// State 2 is the failed load. The order stays in the backend, so retry() needs nothing but a
// service that answers.
TEST_F(PaymentTest, AFailedLoadShowsTheErrorStateAndRetryLoadsAgain) {
    service.paymentsThrow = true;
    open(bill(100, backend.shop->setting));
    EXPECT_EQ(ctl.state(), 2);
    service.paymentsThrow = false;
    ctl.retry();
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == 1; }));
    // The failed attempt counts as a load too: one from start() and one from retry().
    EXPECT_EQ(service.loads, 2);
    EXPECT_EQ(ctl.methods().size(), 2u);
}

TEST_F(PaymentTest, AmountsFollowTheOrderTypeTheVatRuleAndTheServiceChargeSwitch) {
    struct Case {
        const char* name;
        std::int64_t type;
        std::int64_t vatExclude;
        // Goes to backend.charge, which decides whether the service charge is shown, not whether
        // it is taken: with it off the dine-in total is still 118.00, and the counted rows still
        // have to add up to that.
        bool charge;
        QString subtotal, total;
        bool showCharge, showVat;
    };
    // 107 with 7 % VAT and a 10 % service charge switched on in the shop.
    const Case cases[] = {
        // The subtotal is the lines' sum whatever the order type or the charge: the rows below
        // it lead to the total.
        {"dine in, VAT included, charge on", kDineIn, 0, true, "107.00 ฿", "118.00 ฿", true, false},
        {"dine in, VAT included, charge off", kDineIn, 0, false, "107.00 ฿", "118.00 ฿", false, false},
        {"take away, VAT included", kTakeAway, 0, true, "107.00 ฿", "107.00 ฿", false, false},
        {"delivery app, VAT excluded", kDeliveryApp, 1, true, "107.00 ฿", "114.49 ฿", false, true},
        {"dine in, VAT excluded", kDineIn, 1, true, "107.00 ฿", "125.94 ฿", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.shop->setting.vat_exclude = c.vatExclude;
        backend.shop->setting.services_charge_enable = 1;
        backend.charge = c.charge;
        // A new controller for each case, so that no method, amount or order type is carried over
        // from the case before.
        PaymentController one;
        wire(one, &backend, &shell);
        one.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
        // bill() reads the setting at this moment, so the VAT rule and the service charge must
        // have been set above. Swapping the order would price this case with the previous one's
        // rule.
        backend.order = bill(107, backend.shop->setting, c.type);
        one.start();
        ASSERT_TRUE(spinUntil([&] { return one.state() == 1; }));
        const QVariantMap a = one.amounts();
        EXPECT_EQ(a[QStringLiteral("subtotal")].toString(), c.subtotal);
        EXPECT_EQ(a[QStringLiteral("total")].toString(), c.total);
        EXPECT_EQ(a[QStringLiteral("showServiceCharge")].toBool(), c.showCharge);
        EXPECT_EQ(a[QStringLiteral("showVat")].toBool(), c.showVat);
        EXPECT_TRUE(a[QStringLiteral("enough")].toBool());
        // The rows the screen lists add up to the total it shows, cent for cent.
        const auto satang = [](QString text) {
            text.remove(QStringLiteral(" ฿")).remove(QLatin1Char(','));
            // Works in whole hundredths. A text such as "125.94" times 100 may land just beside
            // 12594 as a double; rounding it makes the sum below exact, so it can be compared with
            // EXPECT_EQ.
            return std::llround(text.toDouble() * 100);
        };
        long long sum = 0;
        QString total;
        for (const QVariant& v : a[QStringLiteral("rows")].toList()) {
            const QVariantMap r = v.toMap();
            // The total row is read before the counted check, so it is found although it is not
            // counted. Were it counted as well, the sum would come out at twice the total.
            if (r[QStringLiteral("total")].toBool()) total = r[QStringLiteral("value")].toString();
            if (!r[QStringLiteral("counted")].toBool()) continue;
            // A discount is the one kind that lowers the bill, so its value is taken off the sum;
            // the other counted rows are added.
            sum += (r[QStringLiteral("kind")] == QStringLiteral("discount") ? -1 : 1) *
                   satang(r[QStringLiteral("value")].toString());
        }
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(sum, satang(c.total));
        one.stop();
    }
}

// Change and remaining are two sides of one difference, and the side that does not apply shows
// 0.00 instead of a negative amount: 500 on a bill of 100 gives 400 change, 60 leaves 40 to pay.
TEST_F(PaymentTest, ChangeAndRemainingFollowTheReceivedAmount) {
    open(bill(100, backend.shop->setting));
    choose(0);  // Cash
    ctl.chooseSuggestion(500);
    QVariantMap a = ctl.amounts();
    EXPECT_EQ(a[QStringLiteral("change")].toString(), QStringLiteral("400.00 ฿"));
    EXPECT_EQ(a[QStringLiteral("remaining")].toString(), QStringLiteral("0.00 ฿"));
    // Puts received back to "0", which the first digit then replaces, so the two keys give 60.
    ctl.clearReceived();
    typeKeys({"6", "0"});
    a = ctl.amounts();
    EXPECT_EQ(a[QStringLiteral("change")].toString(), QStringLiteral("0.00 ฿"));
    EXPECT_EQ(a[QStringLiteral("remaining")].toString(), QStringLiteral("40.00 ฿"));
    EXPECT_FALSE(a[QStringLiteral("enough")].toBool());
    EXPECT_TRUE(ctl.faded());
}

// Feeds key sequences to the keypad and compares the text, not the number, because "1." and "1.50"
// are states that a number could not tell apart from 1 and 1.5.
TEST_F(PaymentTest, KeypadRules) {
    struct Case {
        const char* name;
        QStringList keys;
        QString expected;
    };
    const Case cases[] = {
        {"a digit replaces 0", {"7"}, "7"},
        {"0 is not doubled", {"0", "0"}, "0"},
        {"digits append", {"1", "2", "0"}, "120"},
        {"two decimals refuse more digits", {"1", ".", "5", "0", "9", "0"}, "1.50"},
        {"a second dot is refused", {"1", ".", "."}, "1."},
        {"delete on one digit gives 0", {"5", "del"}, "0"},
        {"delete removes the last character", {"1", "2", ".", "5", "del", "del"}, "12"},
        {"unknown keys do nothing", {"4", "x"}, "4"},
    };
    open(bill(100, backend.shop->setting));
    // Cash is chosen because the placeholder has no keypad; without a method the keys would raise
    // the warning and leave received as it was.
    choose(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the text back to "0" between cases, so one bill serves them all and the rows can
        // stand in any order.
        ctl.clearReceived();
        typeKeys(c.keys);
        EXPECT_EQ(ctl.received(), c.expected);
    }
}

TEST_F(PaymentTest, AMethodWithoutKeypadOnlyFlashesTheWarningForAboutTheInterval) {
    open(bill(100, backend.shop->setting));
    // The placeholder has no keypad; nor has the built-in online payment.
    for (int chosen : {-1, 1}) {
        // -1 stands for leaving the placeholder in place; 1 is the row of the built-in online
        // payment.
        SCOPED_TRACE(chosen);
        if (chosen >= 0) choose(chosen);
        const QString before = ctl.received();
        ctl.key(QStringLiteral("5"));
        ctl.chooseSuggestion(500);
        ctl.clearReceived();
        EXPECT_EQ(ctl.received(), before);
        EXPECT_TRUE(ctl.warning());
        // Waits for the flash to end, so that the warning seen in the second round is raised by
        // that round's own keys.
        EXPECT_TRUE(spinUntil([&] { return !ctl.warning(); }, 1000));
    }
}

// Follows one bill of 107 through three methods. The service charge is enabled so that a change of
// order type shows in the total: 118 for dine in, 107 for the other two types.
TEST_F(PaymentTest, ChoosingAMethodSetsTheGatewayTheOrderTypeAndReceived) {
    service.list = {method("Cash", 3), method("Grab", 1, false),
                    method("PromptPay", 2, false, "scb_prompt_pay")};
    backend.shop->setting.services_charge_enable = 1;
    open(bill(107, backend.shop->setting));
    EXPECT_EQ(ctl.received(), QStringLiteral("118.00"));
    ASSERT_EQ(dialogs.size(), 0u);
    ctl.chooseMethod();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].args[QStringLiteral("labels")].toStringList(),
              (QStringList{"Cash", "Grab", "PromptPay"}));
    ctl.answer(dialogs[0].id, QStringLiteral("1"));
    // A delivery-app method makes the bill a delivery-app one: no service charge.
    EXPECT_EQ(ctl.orderType(), int(kDeliveryApp));
    EXPECT_EQ(ctl.received(), QStringLiteral("107.00"));
    // The type is written to the backend's current order as well, not just to the controller, so
    // other screens that read that order see it.
    EXPECT_EQ(backend.order->delivery_method, kDeliveryApp);
    // Leaving delivery app takes the chosen method's type.
    choose(2);
    EXPECT_EQ(ctl.orderType(), int(kTakeAway));
    // Choosing a method fills in the order's first payment entry, including the gateway.
    EXPECT_EQ(ctl.order().payment.front().gateWay, "scb_prompt_pay");
    // Any other method keeps a type that is not delivery app.
    ctl.setOrderType(kDineIn);
    choose(0);
    EXPECT_EQ(ctl.orderType(), int(kDineIn));
    EXPECT_EQ(ctl.received(), QStringLiteral("118.00"));
}

TEST_F(PaymentTest, TheMethodDialogOpensOnceWithinItsGuard) {
    open(bill(100, backend.shop->setting));
    // Set after open(), and long enough for both calls below to fall inside it. The first dialog
    // is left unanswered on purpose.
    ctl.setSelectLockMs(1000);
    ctl.chooseMethod();
    ctl.chooseMethod();
    EXPECT_EQ(dialogs.size(), 1u);
}

// Compares the two ways of changing the type. setOrderType() prices the order again and sets
// received to the new total; cycleOrderType() prices it again but leaves what the cashier typed.
TEST_F(PaymentTest, OrderTypeButtonsAndThePortraitCycle) {
    backend.shop->setting.services_charge_enable = 1;
    open(bill(107, backend.shop->setting));
    choose(0);
    ctl.setOrderType(kTakeAway);
    EXPECT_EQ(ctl.received(), QStringLiteral("107.00"));
    EXPECT_EQ(backend.order->pricing.total, 107);
    // The portrait button cycles 2 -> 3 -> 1 -> 2 and leaves received alone.
    ctl.setLandscape(false);
    // Received is cleared first so that "0" at the end proves that cycling did not fill in a
    // total.
    ctl.clearReceived();
    ctl.cycleOrderType();
    EXPECT_EQ(ctl.orderType(), int(kDineIn));
    EXPECT_EQ(ctl.order().pricing.total, 118);
    ctl.cycleOrderType();
    EXPECT_EQ(ctl.orderType(), int(kDeliveryApp));
    EXPECT_EQ(ctl.received(), QStringLiteral("0"));
    // With the keypad open a tap only closes it.
    ctl.openKeypad();
    ASSERT_TRUE(ctl.keypadOpen());
    ctl.cycleOrderType();
    EXPECT_FALSE(ctl.keypadOpen());
    EXPECT_EQ(ctl.orderType(), int(kDeliveryApp));
}

// The switch is stored as the text "true" or "false". The stored value decides how it starts, and
// a toggle is written back at once, without waiting for a close.
TEST_F(PaymentTest, ThePaymentReceiptSwitchIsKept) {
    backend.prefs[QStringLiteral("printPayReceipt")] = QStringLiteral("false");
    open(bill(100, backend.shop->setting));
    EXPECT_FALSE(ctl.printPayReceipt());
    ctl.togglePrintPayReceipt();
    EXPECT_EQ(backend.prefs[QStringLiteral("printPayReceipt")], QStringLiteral("true"));
}

TEST_F(PaymentTest, CloseWithPaymentByLevelMethodAndPrinters) {
    // The rules behind the rows: the drawer opens for cash unless the user is staff, while the
    // shift is credited for cash at every level listed. Copies follow the two switches, both
    // giving 2, one giving 1 and none giving no print at all. The confirmation page needs two
    // copies and the narrow paper together, so the last row, narrow but without copies, goes
    // straight to the floor plan.
    struct Case {
        const char* name;
        int level;
        int methodIndex;  // 0 Cash, 1 onlinepayments
        bool receipt, payReceipt, narrow;
        bool drawer, credit;
        std::vector<int> receipts;
        bool confirmation;
    };
    const Case cases[] = {
        {"owner, cash, two copies", kOwner, 0, true, true, false, true, true, {2}, false},
        {"cashier, cash, one copy", kCashier, 0, true, false, false, true, true, {1}, false},
        {"staff, cash: no drawer, still credited", kStaff, 0, false, true, false, false, true, {1}, false},
        {"manager, online payment", kManager, 1, true, true, false, false, false, {2}, false},
        {"two copies on 58 mm", kCashier, 0, true, true, true, true, true, {2}, true},
        {"both switches off", kCashier, 0, false, false, true, true, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's service, so drawers, credits, receipts and closes start from nothing
        // in each case. It is declared before the controller that points to it and so outlives it.
        FakePayments service;
        service.narrow = c.narrow;
        backend.user = makeUser(c.level);
        // The spies are shared by all cases; without this, a route left by the case before could
        // satisfy the check at the end.
        spies.routes.clear();
        PaymentController one;
        wire(one, &backend, &shell);
        one.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
        QSignalSpy confirmations(&one, &PaymentController::confirmationRequested);
        int last = 0;
        // choose() works on the fixture's controller, so this one needs its own record of the
        // latest dialog id.
        QObject::connect(&one, &PaymentController::dialogRequested,
                         [&](int id, Dialog, const QVariantMap&) { last = id; });
        backend.order = bill(100, backend.shop->setting);
        one.start();
        ASSERT_TRUE(spinUntil([&] { return one.state() == 1; }));
        one.setPrintReceipt(c.receipt);
        one.setPrintPayReceipt(c.payReceipt);
        one.chooseMethod();
        one.answer(last, QString::number(c.methodIndex));
        // Cash gets 500 so that there is change to give. Online payment has no keypad, and its
        // received amount stays at the total of 100.
        if (c.methodIndex == 0) one.chooseSuggestion(500);
        one.markAsPaid();
        ASSERT_TRUE(spinUntil([&] { return one.closed(); }));
        ASSERT_EQ(service.closes.size(), 1u);
        const auto& sent = service.closes[0];
        EXPECT_EQ(sent.order.status, "close");
        // The fields the close asks to have saved. "change" belongs to a paid close; closing
        // without payment sends the same list without it.
        EXPECT_EQ(sent.keys, (std::vector<std::string>{"payment", "change", "status", "logs", "table",
                                                       "delivery_method", "pricing"}));
        // The payment takes the place of the empty one a new order is born with.
        ASSERT_EQ(sent.order.payment.size(), 1u);
        const OrderPayment& paid = sent.order.payment.front();
        EXPECT_EQ(paid.method, c.methodIndex == 0 ? "Cash" : "onlinepayments");
        EXPECT_EQ(paid.closepay, "normal");
        EXPECT_EQ(paid.recvAmount, c.methodIndex == 0 ? 500 : 100);
        // The change field is total minus received, so money handed back is negative: 100 - 500 =
        // -400. An amount still owed is positive.
        EXPECT_EQ(sent.order.change, c.methodIndex == 0 ? -400 : 0);
        EXPECT_EQ(sent.title, QStringLiteral("Order Closed !"));
        EXPECT_EQ(sent.message,
                  QStringLiteral("Order #321 has been closed by %1 with %2")
                      .arg(QString::fromStdString(backend.user->name), QString::fromStdString(paid.method)));
        EXPECT_EQ(service.drawers, c.drawer ? 1 : 0);
        // The shift is credited with the bill's 100 and not with the 500 handed over, since 400 of
        // that goes back to the customer.
        EXPECT_EQ(service.credits, c.credit ? std::vector<double>{100} : std::vector<double>{});
        EXPECT_EQ(service.receipts, c.receipts);
        EXPECT_EQ(confirmations.size(), c.confirmation ? 1 : 0);
        if (c.confirmation) {
            EXPECT_TRUE(backend.order.has_value());  // the confirmation page clears it
            EXPECT_EQ(spies.lastRoute(), QStringLiteral("ConfirmPageDialog"));
        } else {
            EXPECT_FALSE(backend.order.has_value());
            EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
        }
        one.stop();
    }
}

// Tries markAsPaid() in the order a cashier might: no method, too little money, then almost
// enough. What is owed is rounded down to whole units before it is compared with 0, so 1 owed
// blocks the close and 0.5 does not.
TEST_F(PaymentTest, MarkAsPaidNeedsLessThanOneUnitOwedAndAChosenMethod) {
    open(bill(100, backend.shop->setting));
    // Landscape with the placeholder: the method dialog instead of a close.
    ctl.markAsPaid();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, QStringLiteral("single"));
    ctl.dismiss(dialogs[0].id);
    // Portrait with the placeholder: the message, nothing sent.
    ctl.setLandscape(false);
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return spies.messages.size() > 0; }));
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("Please Select Payment Method"));
    EXPECT_TRUE(service.closes.empty());
    // Still the one entry the order began with: a refused tap must not leave a second payment
    // behind.
    EXPECT_EQ(ctl.order().payment.size(), 1u);

    choose(0);
    ctl.clearReceived();
    typeKeys({"9", "9"});  // 1 owed
    ctl.markAsPaid();
    // Gives a close that was started by mistake the chance to reach the service; without it the
    // check below could pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.closes.empty());
    typeKeys({".", "5"});  // 99.5: 0.5 owed rounds down to 0
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    // The unpaid half unit is not dropped: 100 - 99.5 is sent as a change of 0.5.
    EXPECT_DOUBLE_EQ(service.closes[0].order.change, 0.5);
}

// Every close, paid or not, ends the bill's log with the cashier, this device and the till's
// time, so its receipt and its detail carry the date and who closed it.
class PaymentCloseLogTest : public PaymentTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each way of closing. The bill starts with an older log entry, so the test can tell
// that the closing entry is added after it and does not replace it.
TEST_P(PaymentCloseLogTest, NamesTheCashierTheDeviceAndTheTillsTime) {
    const bool paid = GetParam();
    Order o = bill(100, backend.shop->setting);
    o.logs.push_back(OrderLog{makeUser(kStaff), "Delete Item 9,Tea,Qty1,$20", 1767225000000, ""});
    open(o);
    choose(0);
    if (paid) {
        // No amount is typed: received already equals the total, which is enough for the close.
        ctl.markAsPaid();
    } else {
        ctl.closeWithoutPayment();
        // dialogs cannot be empty here, because choose() has already recorded the method dialog;
        // back() is therefore valid while waiting.
        ASSERT_TRUE(spinUntil([&] { return dialogs.back().kind == QStringLiteral("reason"); }));
        ctl.answer(dialogs.back().id, QStringLiteral("staff meal"));
    }
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    ASSERT_EQ(service.closes.size(), 1u);
    const Order& sent = service.closes.back().order;
    ASSERT_EQ(sent.logs.size(), 2u);
    EXPECT_EQ(sent.logs.front().note, "Delete Item 9,Tea,Qty1,$20");
    const OrderLog& closed = sent.logs.back();
    EXPECT_EQ(closed.note, "closed");
    EXPECT_EQ(closed.staff.id, backend.user->id);
    EXPECT_EQ(closed.staff.name, backend.user->name);
    // Compared with the fake service's clock and not with the system time, which makes the stamp
    // exact.
    EXPECT_EQ(closed.timeStamp, service.clock);
    EXPECT_EQ(closed.device, "till-T");
}

INSTANTIATE_TEST_SUITE_P(PaidOrNot, PaymentCloseLogTest, ::testing::Bool());

// With no printer saved and the print switches left on, the close waits for an answer. False leads
// to the printer settings and leaves the bill open; true closes it without printing. The second
// markAsPaid() shows that the first answer did not leave the controller locked.
TEST_F(PaymentTest, WithoutPrintersTheDialogDecides) {
    service.saved = false;
    open(bill(100, backend.shop->setting));
    choose(0);
    ctl.markAsPaid();
    ASSERT_EQ(dialogs.back().kind, QStringLiteral("noPrinter"));
    EXPECT_EQ(dialogs.back().args[QStringLiteral("buttonKey")].toString(),
              QStringLiteral("close_without_print"));
    // This dialog takes a plain bool, unlike the method dialog, which takes the row number as
    // text.
    ctl.answer(dialogs.back().id, false);
    EXPECT_EQ(spies.lastPush(), QStringLiteral("PrinterSettingScreen"));
    EXPECT_TRUE(service.closes.empty());

    ctl.markAsPaid();
    ctl.answer(dialogs.back().id, true);
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    EXPECT_TRUE(service.receipts.empty());
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
}

// A missing printer matters just when something is to be printed, so with both switches off the
// question is skipped.
TEST_F(PaymentTest, BothSwitchesOffAndNoPrintersClosesWithoutADialog) {
    service.saved = false;
    open(bill(100, backend.shop->setting));
    choose(0);
    ctl.setPrintReceipt(false);
    ctl.setPrintPayReceipt(false);
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    EXPECT_TRUE(dialogs.size() == 1u);  // only the method dialog
    EXPECT_TRUE(service.receipts.empty());
}

// After a refusal everything must be as it was: no drawer, no credit, the order still current and
// its payment restored, so the cashier can tap again.
TEST_F(PaymentTest, ARefusedCloseLeavesTheOrderOpenAndCanBeRetried) {
    service.result = CloseResult::refused;
    open(bill(100, backend.shop->setting));
    choose(0);
    ctl.markAsPaid();
    // Both conditions are needed: the close is recorded while saving is still going on, and the
    // order is put back by the time saving ends.
    ASSERT_TRUE(spinUntil([&] { return !service.closes.empty() && !ctl.saving(); }));
    EXPECT_EQ(ctl.order().payment.size(), 1u);
    EXPECT_EQ(service.drawers, 0);
    EXPECT_TRUE(service.credits.empty());
    EXPECT_TRUE(backend.order.has_value());
    // Compares the beginning alone, so the message may carry further details after the translated
    // sentence.
    EXPECT_TRUE(spies.lastMessage().startsWith(
        shell.tr(QStringLiteral("some_error_might_occured_please_try_again"))));

    service.result = CloseResult::closed;
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    // The retry is closes[1]. One payment in it shows that the refused attempt's entry was taken
    // back and not sent along.
    ASSERT_EQ(service.closes[1].order.payment.size(), 1u);
    EXPECT_EQ(service.closes[1].order.payment[0].method, "Cash");
    EXPECT_EQ(service.drawers, 1);
}

TEST_F(PaymentTest, AnUnansweredCloseIsFinishedOnTheDeviceAndSentOnce) {
    // The close waits in the order queue: the cash bill is finished here (drawer, shift, two
    // receipts, floor plan) and the message says it will be uploaded.
    service.result = CloseResult::kept;
    QSignalSpy confirmations(&ctl, &PaymentController::confirmationRequested);
    open(bill(100, backend.shop->setting));
    choose(0);
    ctl.chooseSuggestion(500);
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    ASSERT_EQ(service.closes.size(), 1u);
    EXPECT_EQ(service.closes[0].order.status, "close");
    EXPECT_EQ(service.drawers, 1);
    EXPECT_EQ(service.credits, std::vector<double>{100});
    EXPECT_EQ(service.receipts, std::vector<int>{2});
    EXPECT_EQ(confirmations.size(), 0);
    EXPECT_FALSE(backend.order.has_value());
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    const QString said = shell.tr(QStringLiteral("bill_close_waiting"));
    // Searches the whole list, because the waiting message need not be the last one shown.
    // Position 1 of a recorded signal is the text.
    EXPECT_TRUE(std::any_of(spies.messages.begin(), spies.messages.end(),
                            [&](const QList<QVariant>& m) { return m.at(1).toString() == said; }));
    // A tap that reaches the screen after it left sends nothing more.
    EXPECT_TRUE(ctl.saving());
    ctl.markAsPaid();
    ctl.closeWithoutPayment();
    QCoreApplication::processEvents();
    EXPECT_EQ(service.closes.size(), 1u);
}

TEST_F(PaymentTest, ASecondTapDuringACloseSendsNothing) {
    bool hold = true;
    // The fake records the close and then waits as long as this returns true, which keeps the
    // controller in the middle of saving while the second taps arrive.
    service.holdClose = [&] { return hold; };
    open(bill(100, backend.shop->setting));
    choose(0);
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return !service.closes.empty(); }));
    ctl.markAsPaid();
    ctl.closeWithoutPayment();
    // The reason dialog still opens during a save; it is its answer that must send nothing. One
    // close and one drawer at the end prove it.
    ASSERT_TRUE(spinUntil([&] { return dialogs.back().kind == QStringLiteral("reason"); }));
    ctl.answer(dialogs.back().id, QStringLiteral("customer left"));
    hold = false;
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    EXPECT_EQ(service.closes.size(), 1u);
    EXPECT_EQ(service.drawers, 1);
}

// First a refused close, then an accepted one on the same bill. The reason takes the place of
// "normal" in closepay, the received amount is 0, and the chosen method stays on the payment.
TEST_F(PaymentTest, CloseWithoutPaymentTakesAReason) {
    open(bill(100, backend.shop->setting));
    choose(1);
    service.result = CloseResult::refused;
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        service.result = accepted ? CloseResult::closed : CloseResult::refused;
        ctl.closeWithoutPayment();
        ASSERT_TRUE(
            spinUntil([&] { return !dialogs.empty() && dialogs.back().kind == QStringLiteral("reason"); }));
        // The dialog is titled with the words for closing without payment.
        EXPECT_EQ(dialogs.back().args[QStringLiteral("titleKey")].toString(),
                  QStringLiteral("close_without_payment"));
        EXPECT_EQ(dialogs.back().args[QStringLiteral("reasons")].toStringList(), service.reasons);
        ctl.answer(dialogs.back().id, QStringLiteral("staff meal"));
        ASSERT_TRUE(
            spinUntil([&] { return accepted ? ctl.closed() : !service.closes.empty() && !ctl.saving(); }));
        const auto& sent = service.closes.back();
        EXPECT_EQ(sent.keys, (std::vector<std::string>{"payment", "status", "logs", "table",
                                                       "delivery_method", "pricing"}));
        ASSERT_EQ(sent.order.payment.size(), 1u);
        EXPECT_EQ(sent.order.payment[0].closepay, "staff meal");
        EXPECT_EQ(sent.order.payment[0].recvAmount, 0);
        EXPECT_EQ(sent.order.payment[0].method, "onlinepayments");
        if (!accepted) {
            // The payments are as they were before the close.
            ASSERT_EQ(ctl.order().payment.size(), 1u);
            EXPECT_EQ(ctl.order().payment[0].closepay, "normal");
            // Without this the wait in the second round would find the first round's reason dialog
            // and answer an old id.
            dialogs.clear();
        }
    }
    EXPECT_EQ(service.drawers, 0);
    EXPECT_TRUE(service.credits.empty());
    // One print of two copies over both rounds, so the refused close printed nothing.
    EXPECT_EQ(service.receipts, std::vector<int>{2});
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
}

// QR payments -------------------------------------------------------------------------------

class PaymentQrTest : public PaymentTest {
protected:
    // The list is set before open(), which loads it. Its order gives the indexes used below: 0
    // cash, 1 the bank's QR, 2 the wallet. The two QR methods have no keypad, so the amount is the
    // bill's total.
    PaymentQrTest() {
        service.list = {method("Cash", kDineIn), method("PromptPay", kDineIn, false, "scb_prompt_pay"),
                        method("Wallet", kDineIn, false, "qvl_wallet_qr")};
        QObject::connect(&ctl, &PaymentController::qrPageRequested,
                         [this](const QVariantMap& page) { pages.push_back(page); });
    }
    // Opens a bill of `price` with the method at `index` chosen.
    void openWith(double price, int index) {
        open(bill(price, backend.shop->setting));
        choose(index);
    }
    // Empty when no alert was raised. Position 1 of the recorded signal is the text and position 2
    // the title.
    QString lastAlert() const {
        return spies.alerts.isEmpty() ? QString() : spies.alerts.last().at(1).toString();
    }

    std::vector<QVariantMap> pages;
};

// The gateway decides which button shows, and the bank's one also needs a total of at least 1. The
// second controller starts without a method to show that the placeholder gives no button, whatever
// the total.
TEST_F(PaymentQrTest, TheButtonsFollowTheMethodAndTheTotal) {
    openWith(0.4, 1);
    EXPECT_FALSE(ctl.thaiQrShown());  // below 1
    EXPECT_FALSE(ctl.walletShown());
    ctl.stop();
    PaymentController other;
    wire(other, &backend, &shell);
    other.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
    backend.order = bill(100, backend.shop->setting);
    other.start();
    ASSERT_TRUE(spinUntil([&] { return other.state() == 1; }));
    EXPECT_FALSE(other.thaiQrShown());  // the placeholder
    int id = 0;
    QObject::connect(&other, &PaymentController::dialogRequested,
                     [&](int i, Dialog, const QVariantMap&) { id = i; });
    other.chooseMethod();
    other.answer(id, QStringLiteral("2"));
    EXPECT_TRUE(other.walletShown());
    EXPECT_FALSE(other.thaiQrShown());
}

TEST_F(PaymentQrTest, AmountsAndMinimumsSentToTheBankAndTheWallet) {
    // Traces the amounts: 93 plus 7 % is 99.51 and goes to the bank with its cents; 234.35 plus 7
    // % is 250.75 after rounding, of which the wallet gets 250. A total of 250 goes to the bank as
    // "250.0". Below 1 for the bank or 20 for the wallet, an alert is raised and no one is asked.
    struct Case {
        const char* name;
        double price;
        int vatExclude;  // 0: totals in whole units, 1: in cents
        bool wallet;
        QString amountSent;  // "" when nothing may be sent
        const char* alertKey;
    };
    const Case cases[] = {
        {"PromptPay 250: one decimal at least", 250, 0, false, QStringLiteral("250.0"), nullptr},
        {"PromptPay 99.51", 93, 1, false, QStringLiteral("99.51"), nullptr},
        {"wallet 250.75: the whole part", 234.35, 1, true, QStringLiteral("250"), nullptr},
        {"PromptPay below 1", 0.4, 0, false, QString(), "minimun_amount_1"},
        {"wallet below 20", 19, 0, true, QString(), "minimun_amount_20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePayments fresh;
        // The list is copied from the fixture, so rows 1 and 2 still mean the bank and the wallet,
        // while the record of requests starts empty.
        fresh.list = service.list;
        PaymentController one;
        wire(one, &backend, &shell);
        one.setProperty("service", QVariant::fromValue<PaymentService*>(&fresh));
        one.setSelectLockMs(0);
        int id = 0;
        std::vector<QVariantMap> opened;
        QObject::connect(&one, &PaymentController::dialogRequested,
                         [&](int i, Dialog, const QVariantMap&) { id = i; });
        QObject::connect(&one, &PaymentController::qrPageRequested,
                         [&](const QVariantMap& p) { opened.push_back(p); });
        backend.shop->setting.vat_exclude = c.vatExclude;
        backend.order = bill(c.price, backend.shop->setting);
        one.start();
        ASSERT_TRUE(spinUntil([&] { return one.state() == 1; }));
        one.chooseMethod();
        one.answer(id, QString::number(c.wallet ? 2 : 1));
        // Alerts pile up over the cases because the spies are shared, so the check counts from
        // here.
        const qsizetype alertsBefore = spies.alerts.size();
        run(c.wallet ? one.runWallet() : one.runPromptPay());
        if (c.alertKey) {
            ASSERT_EQ(spies.alerts.size(), alertsBefore + 1);
            // The message carries the shop's currency symbol; the title is the QR one.
            EXPECT_EQ(lastAlert(), shell.tr(QString::fromLatin1(c.alertKey)).arg(QStringLiteral("฿")));
            EXPECT_EQ(spies.alerts.last().at(2).toString(), shell.tr(QStringLiteral("unable_to_create_qr")));
            EXPECT_TRUE(fresh.bankAsked.empty());
            EXPECT_TRUE(fresh.walletAsked.empty());
            EXPECT_TRUE(opened.empty());
            EXPECT_FALSE(one.creatingQr());
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        if (c.wallet) {
            ASSERT_EQ(fresh.walletAsked.size(), 1u);
            EXPECT_EQ(fresh.walletAsked[0], std::make_pair(c.amountSent, QStringLiteral("THB")));
            EXPECT_EQ(opened[0][QStringLiteral("picture")].toBool(), false);
            // -1 means that the page does not look for a payment by itself; with 0, as for the
            // bank below, it asks at intervals until the payment is found.
            EXPECT_EQ(opened[0][QStringLiteral("checkMode")].toInt(), -1);
            EXPECT_FALSE(one.creatingQr());
        } else {
            ASSERT_EQ(fresh.bankAsked.size(), 1u);
            // The bank is given the order's id along with the amount; the wallet gets the currency
            // instead.
            EXPECT_EQ(fresh.bankAsked[0], std::make_pair(c.amountSent, std::int64_t(321)));
            EXPECT_EQ(opened[0][QStringLiteral("picture")].toBool(), true);
            EXPECT_EQ(opened[0][QStringLiteral("checkMode")].toInt(), 0);
            EXPECT_EQ(opened[0][QStringLiteral("data")].toString(), *fresh.bankQr);
            // Creating stays set until the page closes.
            EXPECT_TRUE(one.creatingQr());
            one.qrPageClosed();
            EXPECT_FALSE(one.creatingQr());
        }
        EXPECT_TRUE(opened[0][QStringLiteral("showMarkAsPaid")].toBool());
        EXPECT_TRUE(opened[0][QStringLiteral("receiptMode")].toBool());
        one.stop();
    }
}

// Two failures that end alike, with no page and creatingQr() back to false so that another try is
// possible, but that differ in what the cashier sees.
TEST_F(PaymentQrTest, ABankThatGivesNothingOpensNoPage) {
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        // An empty value is a bank that answered without a QR; bankThrows is the call itself
        // failing.
        service.bankQr.reset();
        service.bankThrows = throws;
        openWith(100, 1);
        const qsizetype alertsBefore = spies.alerts.size();
        run(ctl.runPromptPay());
        EXPECT_TRUE(pages.empty());
        EXPECT_FALSE(ctl.creatingQr());
        // No answer: the alert; an error: only the log.
        EXPECT_EQ(spies.alerts.size(), alertsBefore + (throws ? 0 : 1));
        ctl.stop();
    }
}

// The bank has reported the payment itself, so this path sends no close: it prints, drops the
// current order and leaves. The second qrCompleted() stands for a signal that arrives twice, and
// one entry in receipts shows that it is ignored.
TEST_F(PaymentQrTest, TheBanksPaymentFoundPrintsOnceAndSendsNothing) {
    openWith(100, 1);
    run(ctl.runPromptPay());
    ASSERT_EQ(pages.size(), 1u);
    ctl.qrCompleted();
    ctl.qrCompleted();
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    EXPECT_TRUE(service.closes.empty());
    EXPECT_EQ(service.receipts, std::vector<int>{2});
    EXPECT_EQ(service.drawers, 0);
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    EXPECT_FALSE(backend.order.has_value());
    // The receipt is of a paid bill.
    EXPECT_EQ(ctl.order().payment.size(), 1u);
    EXPECT_EQ(ctl.order().payment[0].gateWay, "scb_prompt_pay");
}

// When the bank cannot be used but the shop has a PromptPay id, the QR is built on the device.
// Nothing can then report the payment, so the page does not check and the cashier marks it paid,
// which sends a normal close.
TEST_F(PaymentQrTest, WithoutBankKeysAPromptPayQrForTheExactAmountIsMadeHereAndMarkedPaidByHand) {
    service.bankKeys = false;
    service.ppId = QStringLiteral("0812345678");
    openWith(123.5, 1);
    run(ctl.runPromptPay());
    EXPECT_TRUE(service.bankAsked.empty());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][QStringLiteral("data")].toString(),
              QString::fromStdString(promptPayPayload("0812345678", ctl.order().pricing.total)));
    EXPECT_FALSE(pages[0][QStringLiteral("picture")].toBool());
    EXPECT_EQ(pages[0][QStringLiteral("checkMode")].toInt(), -1);
    // Hands back the amount the page was opened with, as the page's own button would.
    ctl.qrMarkedPaid(pages[0][QStringLiteral("remaining")].toDouble());
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }));
    ASSERT_EQ(service.closes.size(), 1u);
    EXPECT_EQ(service.closes[0].order.payment[0].method, "PromptPay");

    // Neither keys nor an id: the alert, no page.
    service.ppId.clear();
    PaymentController other;
    wire(other, &backend, &shell);
    other.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
    backend.order = bill(100, backend.shop->setting);
    other.start();
    ASSERT_TRUE(spinUntil([&] { return other.state() == 1; }));
    const qsizetype before = spies.alerts.size();
    run(other.runPromptPay());
    EXPECT_EQ(spies.alerts.size(), before + 1);
}

// Covers the ways the checks end: the payment is found, the page is closed, or the current order
// is gone. The last part shows that the checks do not begin without a check mode.
TEST_F(PaymentQrTest, ThePageChecksUntilPaidCompletesOnceAndStopsWhenClosed) {
    backend.order = bill(100, backend.shop->setting);
    service.paidAfterChecks = 3;
    QrPageController page;
    wire(page, &backend, &shell);
    page.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
    page.setProperty("checkMode", 0);
    page.setCheckInterval(10);
    QSignalSpy completed(&page, &QrPageController::completed);
    page.start();
    ASSERT_TRUE(spinUntil([&] { return completed.size() > 0; }));
    // A condition that stays false turns spinUntil into a plain pause that keeps events running.
    // It lasts six check intervals, enough for a fourth check or a second completed signal to show
    // up.
    spinUntil([] { return false; }, 60);
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(service.checks, 3);
    EXPECT_FALSE(page.active());

    // Closed, or without a current order: no more checks.
    for (bool closeIt : {true, false}) {
        SCOPED_TRACE(closeIt ? "closed" : "no order");
        FakePayments never;
        QrPageController other;
        wire(other, &backend, &shell);
        other.setProperty("service", QVariant::fromValue<PaymentService*>(&never));
        other.setProperty("checkMode", 0);
        other.setCheckInterval(10);
        backend.order = bill(100, backend.shop->setting);
        other.start();
        ASSERT_TRUE(spinUntil([&] { return never.checks > 0; }));
        if (closeIt)
            other.stop();
        else
            backend.order.reset();
        // A check may already be under way when the page stops, so the count is read after a short
        // pause. From then on it must not move.
        spinUntil([] { return false; }, 30);
        const int seen = never.checks;
        spinUntil([] { return false; }, 60);
        EXPECT_EQ(never.checks, seen);
    }

    // No checks at all in check mode -1 (the wallet, a QR made here).
    FakePayments quiet;
    QrPageController manual;
    wire(manual, &backend, &shell);
    // checkMode is left unset here, so this also holds the default to -1.
    manual.setProperty("service", QVariant::fromValue<PaymentService*>(&quiet));
    manual.setCheckInterval(10);
    backend.order = bill(100, backend.shop->setting);
    manual.start();
    spinUntil([] { return false; }, 60);
    EXPECT_EQ(quiet.checks, 0);
}

// receiptMode picks the printout: the bill's receipt with the QR in it, or a slip with the QR
// alone. The data and the picture flag are passed on as they were set, so the printer side knows
// which form it was given.
TEST_F(PaymentQrTest, PrintingGivesTheReceiptWithTheQrOrTheBareQr) {
    backend.order = bill(100, backend.shop->setting);
    QrPageController page;
    wire(page, &backend, &shell);
    page.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
    page.setProperty("data", QStringLiteral("iVBOR"));
    page.setProperty("picture", true);
    page.setProperty("receiptMode", true);
    run(page.runPrint());
    ASSERT_EQ(service.qrReceipts.size(), 1u);
    EXPECT_EQ(service.qrReceipts[0], std::make_pair(QStringLiteral("iVBOR"), true));
    // The static page: the QR printout.
    page.setProperty("data", QStringLiteral("000201010211"));
    page.setProperty("picture", false);
    page.setProperty("receiptMode", false);
    run(page.runPrint());
    EXPECT_EQ(service.qrPrints, QStringList{QStringLiteral("000201010211")});
    // The slip names the bill it is for, with its amount.
    ASSERT_EQ(service.qrPrintOrders.size(), 1u);
    EXPECT_EQ(service.qrPrintOrders[0].id, backend.order->id);
    EXPECT_EQ(service.qrPrintOrders[0].pricing.total, backend.order->pricing.total);
    EXPECT_FALSE(page.printing());
}

// Guards against a page that stays locked: if printing() were still true from a print begun before
// the page was closed, the reopened page would refuse to print.
TEST_F(PaymentQrTest, APageClosedWhilePrintingPrintsAgainWhenOpenedAgain) {
    backend.order = bill(100, backend.shop->setting);
    QrPageController page;
    wire(page, &backend, &shell);
    page.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
    page.setProperty("data", QStringLiteral("000201010211"));
    bool held = true;
    service.holdQrPrint = [&] { return held; };
    page.start();
    // print() starts the job and returns, unlike runPrint(), so the test can act while the printer
    // is held. The fake records the printout at once, which is why the count is already 1 below.
    page.print();
    ASSERT_TRUE(page.printing());
    page.print();  // one printout at a time
    EXPECT_EQ(service.qrPrints.size(), 1);
    page.stop();  // closed while the printer has not answered
    held = false;
    // Lets the held printout finish while the page is closed, so its late end is also part of what
    // the reopened page has to cope with.
    spinUntil([] { return false; }, 30);
    page.start();
    EXPECT_FALSE(page.printing());
    page.print();
    ASSERT_TRUE(spinUntil([&] { return !page.printing(); }));
    EXPECT_EQ(service.qrPrints.size(), 2);
}

}  // namespace
}  // namespace pos::test
