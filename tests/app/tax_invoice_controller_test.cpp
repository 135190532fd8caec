#include <gtest/gtest.h>

#include "app/tax_invoice_controller.h"
#include "client/support/run.h"
#include "support/fake_payments.h"
#include "support/fixture.h"

namespace pos::test {
namespace {

TEST(TaxInvoiceForm, TaxIdsAndBranches) {
    struct Case {
        const char* text;
        bool taxId;
    };
    const Case ids[] = {{"0105545678904", true},
                        {"3101001234565", true},
                        {"0105545678901", false},
                        {"010554567890", false},
                        {"01055456789044", false},
                        {"010554567890x", false},
                        {"", false}};
    for (const Case& c : ids) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(validThaiTaxId(QString::fromUtf8(c.text)), c.taxId);
    }
    const Case branches[] = {
        {"สำนักงานใหญ่", true}, {"00001", true}, {"0001", false}, {"0000a", false}, {"สาขา", false}};
    for (const Case& c : branches) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(validBranch(QString::fromUtf8(c.text)), c.taxId);
    }
}

TEST(TaxInvoiceForm, PrintWaitsForEveryFieldAndSendsTheFullInvoice) {
    FakeBackend backend;
    backend.shop = makeShop();
    backend.shop->name = "ร้านข้าวแกง";
    backend.shop->address = "12 Sukhumvit\\nKlongtoey\\nBangkok";
    backend.shop->taxId = "0105561234560";
    backend.order = makeOrder(90, makeTable(4, "A3"), "close");
    FakePayments service;
    TaxInvoiceController form;
    form.setBackend(&backend);
    form.setProperty("service", QVariant::fromValue<PaymentService*>(&service));

    // The shop's address on one line.
    EXPECT_EQ(form.sellerAddress(), QStringLiteral("12 Sukhumvit Klongtoey Bangkok"));
    const std::pair<const char*, const char*> steps[] = {{"customerName", "บริษัท ตัวอย่าง จำกัด"},
                                                         {"customerAddress", "99 Rama IV"},
                                                         {"customerTaxId", "0105545678901"}};
    for (const auto& [key, value] : steps) {
        EXPECT_FALSE(form.canPrint()) << key;
        form.setProperty(key, QString::fromUtf8(value));
    }
    // A wrong check digit keeps it grey; the right one, then a bad branch, then a good one.
    EXPECT_FALSE(form.canPrint());
    EXPECT_FALSE(run(form.runPrint()));
    form.setProperty("customerTaxId", QStringLiteral("0105545678904"));
    EXPECT_TRUE(form.canPrint());
    form.setProperty("customerBranch", QStringLiteral("12"));
    EXPECT_FALSE(form.canPrint());
    form.setProperty("customerBranch", QStringLiteral("00002"));
    ASSERT_TRUE(form.canPrint());

    EXPECT_TRUE(run(form.runPrint()));
    ASSERT_EQ(service.taxInvoices.size(), 1u);
    const auto& [order, invoice] = service.taxInvoices[0];
    EXPECT_EQ(order.id, 90);
    EXPECT_EQ(invoice.seller.name, "ร้านข้าวแกง");
    EXPECT_EQ(invoice.seller.taxId, "0105561234560");
    EXPECT_EQ(invoice.customer.name, "บริษัท ตัวอย่าง จำกัด");
    EXPECT_EQ(invoice.customer.address, "99 Rama IV (สาขาที่ 00002)");
    EXPECT_EQ(invoice.customer.taxId, "0105545678904");

    // No branch typed: the head office.
    form.setProperty("customerBranch", QString());
    EXPECT_EQ(form.fullTaxInvoice().customer.address, "99 Rama IV (สำนักงานใหญ่)");
}

}  // namespace
}  // namespace pos::test
