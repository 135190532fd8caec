// Every record reader on arbitrary text. Readers may refuse with pos::Error and nothing else;
// whatever they accept must write JSON that reads back and settles after one more pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app_info.h"
#include "core/cash_shift.h"
#include "core/catalog.h"
#include "core/config.h"
#include "core/kitchen.h"
#include "core/notification.h"
#include "core/order.h"
#include "core/orders_report.h"
#include "core/payment.h"
#include "core/qr_payment.h"
#include "core/records.h"
#include "core/shop.h"
#include "core/user.h"

namespace {

using pos::Error;
using pos::Json;

// Lets a reader refuse its input. Another exception type passes through, leaves the fuzz callback
// and ends the run, which is how a wrong kind of failure shows up.
template <class F>
void refusable(F&& f) {
    try {
        f();
    } catch (const Error&) {
    }
}

// Aborting makes libFuzzer treat the current input as a crash; the message goes to stderr first so
// that the broken rule is known.
[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
}

// Puts the input through each registered record type, three passes at most. The first pass may
// refuse or normalise foreign text; from then on the type reads what it wrote itself, so a refusal
// there is a violation.
void roundTrips(const Json& j) {
    // Static, so the table of types is built on the first input and reused for the later ones.
    static const auto types = pos::recordRoundTrips();
    for (const auto& [name, roundTrip] : types) {
        Json once;
        try {
            once = roundTrip(j);
        } catch (const Error&) {
            // A refusal by one type says nothing about the others, so the loop goes on with the
            // next.
            continue;
        }
        // A cash shift is written without the server id its reader requires.
        if (name == "cash-shift") once["id"] = 1;
        Json twice, thrice;
        try {
            twice = roundTrip(once);
            // The id is set again after each pass: twice needs it to be read once more, and thrice
            // needs it so that the comparison below doesn't fail on the id alone.
            if (name == "cash-shift") twice["id"] = 1;
            thrice = roundTrip(twice);
            if (name == "cash-shift") thrice["id"] = 1;
        } catch (const Error& e) {
            std::fprintf(stderr, "%s: own output unreadable: %s\n%s\n", name.c_str(), e.what(),
                         once.dump().c_str());
            violated("own output reads back");
        }
        // Compares the second and third results, not the first and second, so the first output may
        // still change when it is read back, but the next one must not.
        if (twice != thrice) {
            std::fprintf(stderr, "%s:\n%s\n%s\n", name.c_str(), twice.dump().c_str(), thrice.dump().c_str());
            violated("written form settles");
        }
    }
}

// Runs the readers and the calculations on their results for what they might throw or crash on;
// the values are dropped. Both arguments are the same input, j parsed and text raw, since the
// stored-text readers at the end do their own parsing.
void otherReaders(const Json& j, const std::string& text) {
    // ctx is given the address of this object, so shop has to be declared first and live as long
    // as ctx is used.
    pos::ShopSetting shop;
    shop.vat = 0;
    const pos::ReadContext ctx{"http://127.0.0.1/uploads/", &shop};
    refusable([&] {
        const auto o = pos::Order::fromJson(j, ctx);
        (void)o.toString();
        for (const auto& i : o.items) {
            (void)i.toString();
            (void)i.getDiscountTotalPrice();
            for (const auto& opt : i.options) (void)opt.toString();
        }
        (void)o.toCustomJson({"status", "table", "items", "x"});
        // The update works on a copy so that the kitchen order below is still made from the order
        // as first read. If the update refuses, the rest of this block is skipped.
        pos::Order copy = o;
        copy.updateByKeys({"items", "status", "pricing"}, j, ctx);
        (void)pos::KitchenOrder::fromOrder(o, 1);
    });
    // Separate refusable calls keep one refusal from hiding the readers after it.
    refusable([&] { (void)pos::OrderPricing::fromJson(j, ctx).toJson(); });
    refusable([&] { (void)pos::OrderPayment::fromJson(j).toJson(); });
    refusable([&] { (void)pos::ItemOption::fromJson(j).toJson(); });
    refusable([&] { (void)pos::SCBQrPayment::fromJson(j).toJson(); });
    refusable([&] { (void)pos::QVLWalletQR::fromJson(j).toJson(); });
    refusable([&] { (void)pos::ShiftLog::fromJson(j).toJson(); });
    refusable([&] { (void)pos::PayLog::fromJson(j).toJson(); });
    refusable([&] {
        const auto c = pos::CashShift::fromJson(j);
        (void)c.toOpeningJson();
        (void)pos::PayLogs::paidIn(c.payLogs);
        (void)pos::PayLogs::paidOut(c.payLogs);
        (void)pos::ShiftLogs::total(c.shiftLogs);
    });
    refusable([&] { (void)pos::OrdersReport::fromJson(j).totalItemsSold(); });
    refusable([&] { (void)pos::PaymentMethod::fromJson(j).toJson(); });
    refusable([&] { (void)pos::PaymentMethodClosePay::fromJson(j).toJson(); });
    refusable([&] { (void)pos::ItemsSold::fromJson(j).toJson(); });
    refusable([&] { (void)pos::PosNotification::fromJson(j).toPostJson(); });
    refusable([&] { (void)pos::AppConfig::fromJson(j).toJson(); });
    // Lenient readers never refuse.
    (void)pos::Shop::fromJson(j).toJson();
    (void)pos::ShopSetting::fromJson(j).toJson();
    // List readers.
    refusable([&] { (void)pos::ordersFromJson(j, ctx); });
    refusable([&] { (void)pos::usersFromJson(j); });
    refusable([&] { (void)pos::couponsFromJson(j); });
    refusable([&] { (void)pos::paymentsFromJson(j); });
    refusable([&] { (void)pos::notificationsFromJson(j); });
    // Stored texts.
    (void)pos::lastNotificationFromStored(text);
    // Not wrapped in refusable, so even a pos::Error from here ends the run. The update, lookup
    // and save work on whatever state load made of the text.
    auto order = pos::ReorderIndex::load("ItemOrder", text);
    order.updatedata("category", {1, 2, 3});
    (void)order.position("category", 2);
    (void)order.save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json j;
    try {
        j = pos::jr::parse(text);
    } catch (const Error&) {
        return 0;
    }
    roundTrips(j);
    otherReaders(j, text);
    return 0;
}
