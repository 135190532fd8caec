/*
 * Checks the rows that receiptRows builds for a bill by flattening each one to text and comparing
 * it with the exact wording, amount and position expected. Every test starts from the same shop
 * and the same 215 baht order, then changes the payment, the facts or the shop settings that its
 * case depends on. Shop settings that affect money have to be set before the order is built,
 * because the totals are computed at that point. Some checks use fixed positions, since the
 * heading order matters, while others only look for a row anywhere in the list.
 */
#include <gtest/gtest.h>

#include "app/payment/order_receipt_model.h"
#include "support/fake_backend.h"

namespace pos::test {
namespace {

// The rows as "kind|left|right" lines, easy to search and to read in a failure.
QStringList flat(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& r : rows) {
        const QVariantMap m = r.toMap();
        // A key missing from the map reads as an empty string, so both bars are there for every
        // row. That is why rows with no right-hand value are expected to end in a bar, as in
        // "title|NOT A TAX INVOICE|".
        out << m[QStringLiteral("kind")].toString() + QLatin1Char('|') +
                   m[QStringLiteral("left")].toString() + QLatin1Char('|') +
                   m[QStringLiteral("right")].toString();
    }
    return out;
}
// Matches from the start of a row, so a test can assert that a label is absent whatever its value,
// or leave out the part of a value it does not want to pin.
bool has(const QStringList& rows, const QString& start) {
    return std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r.startsWith(start); });
}

Shop shop() {
    Shop s = makeShop(7);
    s.name = "ร้านข้าวแกง";
    s.taxId = "0105561234567";
    // The doubled backslash puts a literal backslash and the letter n in the string, not a line
    // break, and the receipt has to split on that pair.
    s.address = "12 Sukhumvit\\nKlongtoey\\nBangkok\\n10110";
    s.phone = "021234567";
    s.currency = "THB";
    s.currencySymbol = "฿";
    s.setting.vat = 7;
    // Zero here means the prices already contain the 7% VAT, so the tax is taken out of the total
    // rather than added to it.
    s.setting.vat_exclude = 0;
    return s;
}

Order bill(const Shop& s) {
    ShopTable table = makeTable(4, "A3");
    Order o = Order::init(55, table, "Hall");
    CategoryItem dish;
    dish.id = 1;
    dish.name = "ผัดไทย";
    dish.price = 60;
    dish.chkcoupon = 1;
    CartItem three = CartItem::fromCatItem(dish, "ไม่ใส่ถั่ว", 1);
    // Three at 60 make 180, and the single drink at 35 brings the bill to 215, the figure the
    // later tests rely on.
    three.qty = 3;
    CategoryItem drink;
    drink.id = 2;
    drink.name = "ชาเย็น";
    drink.price = 35;
    o.items = {three, CartItem::fromCatItem(drink, "  ", 2)};
    // Has to come after the items are assigned, as it works out pricing from them and from the
    // settings passed in. A test that changes a setting afterwards would still see the old totals.
    o.updateTotal(s.setting);
    return o;
}

TEST(OrderReceiptRows, AnOpenBillIsNotATaxInvoice) {
    const Shop s = shop();
    const QStringList rows = flat(receiptRows(bill(s), s, ReceiptFacts{}));
    EXPECT_EQ(rows[0], QStringLiteral("title|ร้านข้าวแกง|"));
    EXPECT_EQ(rows[1], QStringLiteral("title|ไม่ใช่ใบกำกับภาษี|"));
    EXPECT_EQ(rows[2], QStringLiteral("title|NOT A TAX INVOICE|"));
    EXPECT_FALSE(has(rows, QStringLiteral("info|Inv No#")));
    EXPECT_TRUE(has(rows, QStringLiteral("info|Table|Hall - A3")));
    // A quantity of 3: the name row, then the unit price row with the line total.
    EXPECT_TRUE(rows.contains(QStringLiteral("line|1. ผัดไทย|")));
    EXPECT_TRUE(rows.contains(QStringLiteral("sub|  QTY 3 x 60 Each|180")));
    EXPECT_TRUE(rows.contains(QStringLiteral("note|    - ไม่ใส่ถั่ว|")));
    // One of a kind: the total on the same row; a blank note shows nothing.
    EXPECT_TRUE(rows.contains(QStringLiteral("line|2. ชาเย็น|35")));
    // filter matches substrings, so this counts the note rows of the whole bill: one from the
    // first dish and none from the drink, whose note is two spaces.
    EXPECT_EQ(rows.filter(QStringLiteral("note|    -")).size(), 1);
    // The address: one line per backslash-n piece, three at most, then the phone.
    EXPECT_TRUE(rows.contains(QStringLiteral("center|12 Sukhumvit|")));
    EXPECT_TRUE(rows.contains(QStringLiteral("center|Bangkok|")));
    EXPECT_FALSE(rows.contains(QStringLiteral("center|10110|")));
    EXPECT_EQ(rows.last(), QStringLiteral("center|Tel: 021234567|"));
}

TEST(OrderReceiptRows, APaidCashBillShowsReceivedAndChange) {
    const Shop s = shop();
    Order o = bill(s);
    o.payment = {OrderPayment{.method = "Cash", .recvAmount = 500, .closepay = "normal"}};
    // Taken from the computed total instead of a literal: 500 - 215 = 285, the figure expected in
    // the Change row below.
    o.change = 500 - o.pricing.total;
    // The time is in milliseconds since the epoch and equals midnight UTC on 1 January 2026. The
    // Date check further down matches only the start of the row, so the time of day is not pinned.
    o.logs.push_back(OrderLog{User{}, "closed", 1767225600000});
    o.invoiceNo = "1-000045";
    ReceiptFacts facts;
    facts.posId = "POS-1";
    const QStringList rows = flat(receiptRows(o, s, facts));
    // The four rows after the shop name are compared as one list, which fixes their order as well
    // as their text.
    EXPECT_EQ(rows.mid(1, 4),
              (QStringList{
                  QStringLiteral("title|ใบกำกับภาษีอย่างย่อ|"), QStringLiteral("title|Tax Invoice (ABB)|"),
                  QStringLiteral("title|ภาษีมูลค่าเพิ่มรวมอยู่ในราคาแล้ว|"), QStringLiteral("title|Vat Included|")}));
    EXPECT_TRUE(rows.contains(QStringLiteral("info|Inv No#|1-000045")));
    EXPECT_TRUE(rows.contains(QStringLiteral("info|POS ID#|POS-1")));
    EXPECT_TRUE(rows.contains(QStringLiteral("info|Method|Cash")));
    EXPECT_TRUE(has(rows, QStringLiteral("info|Date|Jan 1, 2026")));
    EXPECT_TRUE(rows.contains(QStringLiteral("total|ยอดสุทธิ Total|215.00 ฿")));
    EXPECT_TRUE(rows.contains(QStringLiteral("line|รับเงิน Received|500.00 ฿")));
    EXPECT_TRUE(rows.contains(QStringLiteral("line|เงินทอน Change|285.00 ฿")));
    // 7/107 of the 215 charged.
    EXPECT_TRUE(rows.contains(QStringLiteral("line|ภาษีมูลค่าเพิ่ม 7% (รวมในราคาแล้ว) VAT 7% included|14.07 ฿")));
}

TEST(OrderReceiptRows, ACloseWithAShopReasonShowsNoVat) {
    const Shop s = shop();
    Order o = bill(s);
    o.payment = {OrderPayment{.method = "Cash", .recvAmount = 0, .closepay = "staff meal"}};
    ReceiptFacts facts;
    // The same text as closepay in the payment, which marks this close as one made for a shop
    // reason.
    facts.closeReasons = {QStringLiteral("staff meal")};
    const QStringList rows = flat(receiptRows(o, s, facts));
    EXPECT_FALSE(has(rows, QStringLiteral("line|VAT")));
    // The reason is printed in place of the payment method, although the payment itself says Cash.
    EXPECT_TRUE(rows.contains(QStringLiteral("info|Method|staff meal")));
}

TEST(OrderReceiptRows, TrainingAndClosesWithoutPaymentAreNotTaxInvoices) {
    const Shop s = shop();
    Order sale = bill(s);
    sale.payment = {OrderPayment{.method = "Cash", .recvAmount = 500, .closepay = "normal"}};
    // The training sale carries an invoice number on purpose: the missing Inv No# row then shows
    // that the number was held back, not that there was none to print.
    sale.invoiceNo = "T1-000007";
    Order meal = bill(s);
    meal.payment = {OrderPayment{.method = "Cash", .recvAmount = 0, .closepay = "staff meal"}};
    struct Case {
        const char* name;
        Order order;
        bool training;
    };
    const Case cases[] = {{"training sale", sale, true}, {"staff meal", meal, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptFacts facts;
        facts.training = c.training;
        const QStringList rows = flat(receiptRows(c.order, s, facts));
        // These headings are of kind "large", whereas the open bill in the first test has the same
        // words as "title".
        EXPECT_EQ(rows.mid(1, 2), (QStringList{QStringLiteral("large|ไม่ใช่ใบกำกับภาษี|"),
                                               QStringLiteral("large|NOT A TAX INVOICE|")}));
        EXPECT_FALSE(has(rows, QStringLiteral("info|Inv No#")));
        EXPECT_FALSE(has(rows, QStringLiteral("info|TAX ID#")));
        // The search is case sensitive, so the upper-case NOT A TAX INVOICE heading does not trip
        // it. Joining the rows lets one check cover every field.
        EXPECT_FALSE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("Tax Invoice")));
    }
}

TEST(OrderReceiptRows, TheMoneyRowsAddUpToTheTotalWithARoundingRow) {
    Shop s = shop();
    // Set before bill() runs so that the charge enters the total; the facts carry a flag of their
    // own for the rows.
    s.setting.services_charge_enable = 1;
    // 215 with VAT inside, dine in, 10 % service charge: 236.50 charged as 237, which holds 15.50
    // of VAT (7/107 of it).
    Order o = bill(s);
    ReceiptFacts facts;
    facts.serviceChargeEnabled = true;
    const QStringList rows = flat(receiptRows(o, s, facts));
    // Both breakdowns must reach the charged amount: 215.00 + 21.50 + 0.50 = 237.00, and 221.50 +
    // 15.50 = 237.00.
    for (const char* row : {"line|รวมเงิน Subtotal|215.00 ฿", "line|ค่าบริการ 10% Service charge 10%|21.50 ฿",
                            "line|ปัดเศษ Rounding|0.50 ฿", "total|ยอดสุทธิ Total|237.00 ฿",
                            "line|มูลค่าก่อนภาษี Value before VAT|221.50 ฿",
                            "line|ภาษีมูลค่าเพิ่ม 7% (รวมในราคาแล้ว) VAT 7% included|15.50 ฿"}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row)));
    }
}

TEST(OrderReceiptRows, AFullTaxInvoiceNamesBothPartiesAndNoShopTaxRow) {
    const Shop s = shop();
    Order o = bill(s);
    o.payment = {OrderPayment{.method = "Cash", .recvAmount = 215, .closepay = "normal"}};
    o.invoiceNo = "1-000046";
    // The seller's address, name and tax number come first, then the buyer's in the same order.
    // All are plain strings, so swapping the two groups would still compile and print the parties
    // the wrong way round.
    auto invoice = FullTaxInvoice::fromData("12 Sukhumvit", "ร้านข้าวแกง", "0105561234567", "99 Rama IV",
                                            "บริษัท ตัวอย่าง จำกัด", "0105545678901");
    invoice.customer.branch = "00003";
    invoice.number = "F1-000002";
    const QStringList rows = flat(receiptRows(o, s, ReceiptFacts{}, invoice));
    EXPECT_EQ(rows.mid(1, 2),
              (QStringList{QStringLiteral("title|ใบกำกับภาษี|"), QStringLiteral("title|Tax Invoice|")}));
    EXPECT_FALSE(has(rows, QStringLiteral("info|TAX ID#")));
    // The full invoice's own number takes the Inv No# row, and the number of the order moves to
    // Ref#.
    EXPECT_TRUE(rows.contains(QStringLiteral("info|Inv No#|F1-000002")));
    EXPECT_TRUE(rows.contains(QStringLiteral("info|Ref#|1-000046")));
    EXPECT_TRUE(rows.contains(QStringLiteral("note|บริษัท ตัวอย่าง จำกัด|")));
    EXPECT_TRUE(rows.contains(QStringLiteral("note|99 Rama IV|")));
    // No branch was set for the seller, so its tax number is followed by the Thai for head office;
    // the buyer's branch 00003 is printed as a numbered branch.
    EXPECT_TRUE(rows.contains(QStringLiteral("note|Tax Id: 0105561234567 สำนักงานใหญ่|")));
    EXPECT_TRUE(rows.contains(QStringLiteral("note|Tax Id: 0105545678901 สาขาที่ 00003|")));
}

TEST(OrderReceiptRows, QrRowsFollowTheFlagAndTheShop) {
    Shop s = shop();
    s.setting.static_qr_data = "00020101021129370016A000000677010111";
    s.urlSocial = "https://social.example/shop";
    ReceiptFacts facts;
    facts.qrText = QStringLiteral("dynamic");
    // showQr is still unset here, so neither the shop's static code nor qrText gives a row; the
    // social link does not depend on that flag.
    EXPECT_EQ(flat(receiptRows(bill(s), s, facts)).filter(QStringLiteral("qr|")).size(), 1);  // social only
    facts.showQr = true;
    const QStringList rows = flat(receiptRows(bill(s), s, facts));
    // Comparing the whole list pins the order, static code, then dynamic, then social link, and
    // rules out a fourth QR row.
    EXPECT_EQ(
        rows.filter(QStringLiteral("qr|")),
        (QStringList{QStringLiteral("qr|00020101021129370016A000000677010111|"),
                     QStringLiteral("qr|dynamic|"), QStringLiteral("qr|https://social.example/shop|")}));
}

}  // namespace
}  // namespace pos::test
