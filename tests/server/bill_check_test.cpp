// The server's own pricing of a written bill: what a device computes passes, what contradicts
// the lines, the payment or the catalogue is refused naming its field.

#include <gtest/gtest.h>

#include "core/error.h"
#include "server/bill_check.h"

namespace pos::server::test {
namespace {

// A shop with VAT 7 % included and a 10 % service charge on dine-in bills.
ShopSetting shop() {
    ShopSetting s;
    s.vat = 7;
    s.vat_exclude = 0;
    s.services_charge = 10;
    s.services_charge_enable = 1;
    return s;
}

CategoryItem curry() {
    CategoryItem d;
    d.id = 11;
    d.price = 100;
    d.productType = 0;
    d.options = {ItemOption{5, "extra rice", 20}};
    return d;
}

// Two green curries, one with extra rice, priced and closed as the till does it: paid in cash
// with 500, the change as the devices write it (total less received).
Order bill() {
    Order o = Order::init(7, ShopTable{}, "Indoor");
    CartItem line;
    line.id = 11;
    line.price = 100;
    line.qty = 2;
    line.chkcoupon = 1;
    line.options = {CartOption{5, "extra rice", 20, true}};
    o.items = {line};
    o.updateTotal(shop());
    o.status = "close";
    OrderPayment cash;
    cash.method = "cash";
    cash.recvAmount = 500;
    cash.closepay = "normal";
    o.payment = {cash};
    o.change = o.pricing.total - 500;
    return o;
}

BillRules rules(bool mayLower = false) {
    BillRules r;
    r.shop = shop();
    r.mayLowerPrices = mayLower;
    r.catalogueItem = [](std::int64_t id) -> std::optional<CategoryItem> {
        if (id == 11) return curry();
        return std::nullopt;
    };
    r.shopCoupons = [] {
        return std::vector<Coupon>{{"Member 10%", "MEMBER10", 10, 1}, {"50 off", "FIFTY", 50, 0}};
    };
    return r;
}

// What checkBill says of the bill: "" when it passes, else the refusal's text.
std::string refusal(const Order& o, const BillRules& r) {
    try {
        checkBill(o, r);
        return {};
    } catch (const Error& e) {
        return e.what();
    }
}

// The bill priced again and paid as the till would after a change.
Order repriced(Order o) {
    o.updateTotal(shop());
    o.change = o.pricing.total - 500;
    return o;
}

TEST(BillCheck, WhatTheDevicesComputePasses) {
    EXPECT_NO_THROW(checkBill(bill(), rules()));
    Order open = bill();
    open.status = "active";
    open.payment = {OrderPayment{}};
    open.change = 0;
    EXPECT_NO_THROW(checkBill(open, rules()));
    Order exact = bill();
    exact.payment[0].recvAmount = exact.pricing.total;
    exact.change = 0;
    EXPECT_NO_THROW(checkBill(exact, rules()));
    // Short by less than a baht, as the till lets a cashier take it.
    Order rounded = bill();
    rounded.payment[0].recvAmount = rounded.pricing.total - 0.5;
    rounded.change = 0.5;
    EXPECT_NO_THROW(checkBill(rounded, rules()));
    // Closed without payment: nothing received.
    Order unpaid = bill();
    unpaid.payment = {OrderPayment{"cash", 3, "", "", false, 0, "staff meal"}};
    EXPECT_NO_THROW(checkBill(unpaid, rules()));
    // A price above the catalogue's, and below it with the override.
    Order dearer = bill();
    dearer.items[0].price = 150;
    dearer.updateTotal(shop());
    dearer.change = dearer.pricing.total - 500;
    EXPECT_NO_THROW(checkBill(dearer, rules()));
    // An option that takes something off the dish.
    Order noRice = bill();
    noRice.items[0].options.push_back(CartOption{6, "no rice", -10, true});
    noRice.updateTotal(shop());
    noRice.change = noRice.pricing.total - 500;
    EXPECT_NO_THROW(checkBill(noRice, rules()));
    Order cheaper = bill();
    cheaper.items[0].price = 50;
    cheaper.updateTotal(shop());
    cheaper.change = cheaper.pricing.total - 500;
    EXPECT_NO_THROW(checkBill(cheaper, rules(true)));
}

TEST(BillCheck, ContradictionsAreRefusedNamingTheField) {
    const struct {
        const char* what;
        std::function<void(Order&)> change;
        const char* field;
    } cases[] = {
        {"a 1-baht total", [](Order& o) { o.pricing.total = 1; }, "pricing.total"},
        {"VAT 990 inside the total", [](Order& o) { o.pricing.vat = 990; }, "pricing.vat"},
        {"a subtotal off by a baht", [](Order& o) { o.pricing.subTotal += 1; }, "pricing.subTotal"},
        {"no service charge", [](Order& o) { o.pricing.services_charge = 0; }, "pricing.services_charge"},
        {"paid with 0 received",
         [](Order& o) {
             o.payment[0].recvAmount = 0;
             o.change = o.pricing.total;
         },
         "payment.recvAmount"},
        {"a negative amount received", [](Order& o) { o.payment[0].recvAmount = -5; },
         "payment[0].recvAmount"},
        {"change handed out twice", [](Order& o) { o.change -= 100; }, "change"},
        {"an option of -1,100", [](Order& o) { o.items[0].options[0].price = -1100; }, "items[0].options"},
        {"a negative price", [](Order& o) { o.items[0].price = -1; }, "items[0].price"},
        {"a negative quantity", [](Order& o) { o.items[0].qty = -2; }, "items[0].qty"},
        {"below the catalogue without the override",
         [](Order& o) {
             o.items[0].price = 50;
             o.updateTotal(shop());
             o.change = o.pricing.total - 500;
         },
         "items[0].price"},
        {"a cheap option without the override",
         [](Order& o) {
             o.items[0].options[0].price = 0;
             o.updateTotal(shop());
             o.change = o.pricing.total - 500;
         },
         "items[0].price"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Order o = bill();
        c.change(o);
        try {
            checkBill(o, rules());
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(std::string(c.field) + " ", 0), 0u) << e.what();
        }
    }
}

TEST(BillCheck, TheOverrideIsForCashiersUpWhereTheShopAllowsIt) {
    ShopSetting s;
    s.manager_override = 1;
    EXPECT_TRUE(mayLowerPrices(kManager, s));
    EXPECT_TRUE(mayLowerPrices(kCashier, s));
    EXPECT_FALSE(mayLowerPrices(kStaff, s));
    EXPECT_FALSE(mayLowerPrices(kKds, s));
    s.manager_override = 0;
    EXPECT_FALSE(mayLowerPrices(kOwner, s));
}

TEST(BillCheck, ADiscountIsOneOfTheShopsCoupons) {
    const Coupon old{"Opening week", "OPEN20", 20, 1};
    const struct {
        const char* what;
        Coupon coupon;
        bool storedHadIt, mayLower, passes;
    } cases[] = {
        {"no coupon", {}, false, false, true},
        {"the shop's percent coupon", {"Member 10%", "MEMBER10", 10, 1}, false, false, true},
        {"the shop's fixed coupon, named otherwise", {"fifty", "FIFTY", 50, 0}, false, false, true},
        {"a coupon the shop does not have", {"Free", "FREE", 100, 1}, false, false, false},
        {"the shop's code with a larger value", {"Member 10%", "MEMBER10", 90, 1}, false, false, false},
        {"the shop's code as a fixed amount", {"Member 10%", "MEMBER10", 10, 0}, false, false, false},
        {"one the stored bill had before it left the list", old, true, false, true},
        {"that one on a bill that did not have it", old, false, false, false},
        {"any coupon with the price override", {"Free", "FREE", 100, 1}, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Order o = bill();
        o.coupon = c.coupon;
        o = repriced(o);
        BillRules r = rules(c.mayLower);
        if (c.storedHadIt) {
            r.stored = bill();
            r.stored->coupon = old;
        }
        const std::string why = refusal(o, r);
        if (c.passes) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(why.rfind("coupon ", 0), 0u) << (why.empty() ? "accepted" : why);
        }
    }
}

// A dish deleted from the menu is priced as it was when it went (the lookup gives its last
// record); a line the stored bill already holds keeps the price it was stored at.
TEST(BillCheck, LinesOfADishDeletedFromTheMenu) {
    CategoryItem retired;
    retired.id = 99;
    retired.price = 80;
    CartItem gone;
    gone.id = 99;
    gone.price = 80;
    gone.qty = 1;
    gone.createTS = 1765000000000;
    const struct {
        const char* what;
        double price;
        bool stored, mayLower, passes;
    } cases[] = {
        {"a new line at its last price", 80, false, false, true},
        {"a new line below it", 40, false, false, false},
        {"below it with the override", 40, false, true, true},
        {"a line the bill held at that price", 40, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BillRules r = rules(c.mayLower);
        r.catalogueItem = [&](std::int64_t id) -> std::optional<CategoryItem> {
            if (id == 11) return curry();
            if (id == 99) return retired;
            return std::nullopt;
        };
        CartItem line = gone;
        line.price = c.price;
        r.stored = bill();
        if (c.stored) r.stored->items.push_back(line);
        Order o = bill();
        o.items.push_back(line);
        o = repriced(o);
        const std::string why = refusal(o, r);
        if (c.passes) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(why.rfind("items[1].price ", 0), 0u) << (why.empty() ? "accepted" : why);
        }
    }
    // A dish whose price went up after it was ordered: the stored line keeps its price.
    BillRules dearer = rules();
    dearer.catalogueItem = [](std::int64_t) -> std::optional<CategoryItem> {
        CategoryItem d = curry();
        d.price = 150;
        return d;
    };
    dearer.stored = bill();
    EXPECT_NO_THROW(checkBill(bill(), dearer));
    dearer.stored.reset();
    EXPECT_THROW(checkBill(bill(), dearer), Error);
}

}  // namespace
}  // namespace pos::server::test
