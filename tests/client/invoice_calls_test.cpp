// Tax invoices through the client against a real qpos-server: a paid close from each of two
// devices takes the next number of that device's series and the current order shows it; a full
// tax invoice is issued once and then comes back as a copy; the output-tax report lists both.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include "client/app_init.h"
#include "client/invoice_api.h"
#include "client/order_api.h"
#include "support/client_fixture.h"
#include "support/pos_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;

namespace {

struct InvoiceCallsTest : ::testing::Test {
    void SetUp() override {
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        ASSERT_TRUE(server.start());
    }
    void settle(int ms = 300) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::unique_ptr<TestClient> signedIn(const char* email, const QString& serial) {
        auto c = std::make_unique<TestClient>(server.apiBase());
        c->now = QDateTime::currentMSecsSinceEpoch();
        // The device's serial as a till keeps it.
        (*c)->prefs().saveToPref("serialNumber", serial);
        (*c)->session().setDeviceSerialNumber(serial);
        EXPECT_TRUE(run(appInit(**c, {}, email, PosServer::kPassword))) << email;
        // The POS id arrives in the background.
        for (int i = 0; i < 50 && (*c)->session().currentPosId().isEmpty(); ++i) settle(100);
        return c;
    }
    // A bill on the first table saved and then closed with cash, as the payment screen does it.
    Order closePaidBill(TestClient& c) {
        Session& s = c->session();
        const Area area = s.globalAreas().at(0);
        const ShopTable table = s.globaltables().at(area.id).at(0);
        Order o = Order::init(c->store().nextLocalOrderId(), table, area.name);
        // One 107-baht dish (not on the menu), priced as the till prices it; taken away, so
        // the close carries 107 with 7 of VAT and no service charge.
        CartItem dish;
        dish.id = 990001;
        dish.name = "Test dish";
        dish.price = 107;
        dish.qty = 1;
        dish.status = kLineChange;
        o.items = {dish};
        const ShopSetting setting = s.currentShop().value().setting;
        o.updateTotal(setting);
        Order saved = run(upsertOrders(*c, o));
        EXPECT_GT(saved.id, 0);
        saved.delivery_method = kTakeAway;
        saved.updateTotal(setting);
        EXPECT_DOUBLE_EQ(saved.pricing.total, 107);
        OrderPayment paid;
        paid.method = "cash";
        paid.recvAmount = 107;
        paid.closepay = "normal";
        saved.payment = {paid};
        saved.change = 0;
        saved.status = "close";
        s.setCurrentOrder(saved);
        const std::vector<std::string> keys{"payment", "change",          "status", "logs",
                                            "table",   "delivery_method", "pricing"};
        EXPECT_TRUE(run(patchOrderKeys(*c, saved, keys)));
        return *s.currentOrder();
    }

    PosServer server;
};

InvoiceParty buyer(std::string taxId, std::string branch = "00001") {
    InvoiceParty p;
    p.name = "บริษัท ลูกค้า จำกัด";
    p.address = "1 ถนนพระราม 9 กรุงเทพมหานคร 10310";
    p.taxId = std::move(taxId);
    p.branch = std::move(branch);
    return p;
}

}  // namespace

TEST_F(InvoiceCallsTest, NumbersFullInvoicesAndTheReport) {
    // A manager registers each till as a POS, signed in on it.
    for (const char* serial : {"till-one", "till-two"})
        EXPECT_FALSE((*signedIn("manager@demo.quorvel.example", serial))->session().currentPosId().isEmpty());
    auto till1 = signedIn("cashier@demo.quorvel.example", "till-one");
    auto till2 = signedIn("cashier@demo.quorvel.example", "till-two");
    const std::string pos1 = (*till1)->session().currentPosId().toStdString();
    const std::string pos2 = (*till2)->session().currentPosId().toStdString();
    ASSERT_FALSE(pos1.empty());
    ASSERT_NE(pos1, pos2);

    const Order a = closePaidBill(*till1);
    const Order b = closePaidBill(*till2);
    const Order c = closePaidBill(*till1);
    EXPECT_EQ(a.invoiceNo, pos1 + "-000001");
    EXPECT_EQ(b.invoiceNo, pos2 + "-000001");
    EXPECT_EQ(c.invoiceNo, pos1 + "-000002");
    EXPECT_EQ(run(fetchOrder(**till2, a.id)).invoiceNo, a.invoiceNo);

    try {
        run(issueTaxInvoice(**till1, a.id, buyer("0994000165511")));
        ADD_FAILURE() << "a wrong check digit was taken";
    } catch (const Error& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "Failed to issue tax invoice 400: the buyer's tax id must be 13 digits with a valid check digit");
    }
    const IssuedTaxInvoice first = run(issueTaxInvoice(**till1, a.id, buyer("0994000165510")));
    EXPECT_EQ(first.number, "F" + pos1 + "-000001");
    EXPECT_EQ(first.replaces, a.invoiceNo);
    EXPECT_FALSE(first.copy);
    EXPECT_EQ(first.buyer.branch, "00001");
    EXPECT_EQ(first.seller.branch, "00000");
    // Reprinted from the other till: the same invoice, a copy.
    const IssuedTaxInvoice again = run(issueTaxInvoice(**till2, a.id, buyer("0994000165510")));
    EXPECT_TRUE(again.copy);
    EXPECT_EQ(again.issueCount, 2);
    EXPECT_EQ(again.number, first.number);

    // The month's report for a manager: three abbreviated invoices (one replaced) and the full one.
    auto manager = signedIn("manager@demo.quorvel.example", "office");
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const SalesTaxReport r = run(fetchSalesTaxReport(**manager, now - 3600, now + 3600));
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows.back().number, first.number);
    EXPECT_EQ(r.count, 3);
    EXPECT_DOUBLE_EQ(r.total, 321);
    EXPECT_DOUBLE_EQ(r.vat, 21);
    try {
        run(fetchSalesTaxReport(**till1, now - 3600, now + 3600));
        ADD_FAILURE() << "a cashier read the report";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to load sales tax report 401");
    }
}
