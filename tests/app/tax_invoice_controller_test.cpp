#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/payment/tax_invoice_controller.h"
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
    form.setSession(&backend.state);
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
    EXPECT_EQ(invoice.customer.address, "99 Rama IV");
    EXPECT_EQ(invoice.customer.branch, "00002");
    EXPECT_EQ(invoice.customer.taxId, "0105545678904");

    // What was printed is the invoice as issued: its number and the receipt it replaces.
    EXPECT_EQ(invoice.number, "F1-1");
    EXPECT_FALSE(invoice.copy);
    EXPECT_EQ(form.invoice().value(QStringLiteral("number")).toString(), QStringLiteral("F1-1"));
    // Printing again asks the server again: the same invoice, now a copy.
    EXPECT_TRUE(run(form.runPrint()));
    ASSERT_EQ(service.taxInvoices.size(), 2u);
    EXPECT_EQ(service.taxInvoices[1].second.number, "F1-1");
    EXPECT_TRUE(service.taxInvoices[1].second.copy);
    // A refusal prints nothing and says why.
    service.issueRefusal = "Failed to issue tax invoice 400: the bill is not paid";
    EXPECT_FALSE(run(form.runPrint()));
    EXPECT_EQ(service.taxInvoices.size(), 2u);
    // Not the server's raw words ("Failed to issue tax invoice 400: ..."): a sentence the screen
    // shows in its language.
    EXPECT_EQ(form.error(), QStringLiteral("tax_invoice_not_issued"));
    EXPECT_FALSE(form.busy());
    service.issueRefusal.reset();

    // No branch typed, or the words for it: the head office.
    for (const QString& headOffice : {QString(), QStringLiteral("สำนักงานใหญ่")}) {
        form.setProperty("customerBranch", headOffice);
        EXPECT_EQ(form.fullTaxInvoice().customer.branch, "00000");
    }
}

// The form closes once the invoice is on paper, and stays open with the reason otherwise.
TEST(TaxInvoiceForm, APrintedInvoiceClosesTheFormAFailureStaysOnIt) {
    FakeBackend backend;
    backend.shop = makeShop();
    backend.shop->address = "12 Sukhumvit";
    backend.shop->taxId = "0105561234560";
    backend.order = makeOrder(90, makeTable(4, "A3"), "close");
    FakePayments service;
    TaxInvoiceController form;
    form.setSession(&backend.state);
    form.setProperty("service", QVariant::fromValue<PaymentService*>(&service));
    form.setProperty("customerName", QStringLiteral("Siam Trading"));
    form.setProperty("customerAddress", QStringLiteral("88/8 Rama IV"));
    form.setProperty("customerTaxId", QStringLiteral("0105545678904"));
    ASSERT_TRUE(form.canPrint());
    QSignalSpy printed(&form, &TaxInvoiceController::printed);

    // No printer took it: issued on the server, but the form stays and says so.
    service.taxInvoicePrints = false;
    EXPECT_FALSE(run(form.runPrint()));
    EXPECT_EQ(printed.size(), 0);
    EXPECT_EQ(form.error(), QStringLiteral("tax_invoice_not_printed"));
    EXPECT_FALSE(form.busy());
    // The server refuses: nothing printed, the form stays and says so.
    service.issueRefusal = "Failed to issue tax invoice 503";
    EXPECT_FALSE(run(form.runPrint()));
    EXPECT_EQ(printed.size(), 0);
    EXPECT_EQ(form.error(), QStringLiteral("tax_invoice_not_issued"));
    service.issueRefusal.reset();
    // On paper: the form is done.
    service.taxInvoicePrints = true;
    EXPECT_TRUE(run(form.runPrint()));
    EXPECT_EQ(printed.size(), 1);
    EXPECT_TRUE(form.error().isEmpty());
}

TEST(TaxInvoiceForm, TheSellerIsTheShopsRegisteredRecord) {
    FakeBackend backend;
    backend.shop = makeShop(3);
    backend.shop->name = "ครัวไทย";
    backend.shop->address = "12 Sukhumvit\\nBangkok";
    backend.shop->taxId = "0105561234560";
    TaxInvoiceController form;
    form.setSession(&backend.state);
    // Without registered details the everyday ones stand in, at the head office.
    EXPECT_EQ(form.sellerName(), QStringLiteral("ครัวไทย"));
    EXPECT_EQ(form.sellerAddress(), QStringLiteral("12 Sukhumvit Bangkok"));
    EXPECT_EQ(form.sellerBranch(), QStringLiteral("สำนักงานใหญ่"));
    backend.shop->legalName = "บริษัท ครัวไทย จำกัด";
    backend.shop->legalAddress = "99/1 ถนนสุขุมวิท\\nกรุงเทพฯ 10110";
    backend.shop->branch = "00004";
    EXPECT_EQ(form.sellerName(), QStringLiteral("บริษัท ครัวไทย จำกัด"));
    EXPECT_EQ(form.sellerAddress(), QStringLiteral("99/1 ถนนสุขุมวิท กรุงเทพฯ 10110"));
    EXPECT_EQ(form.sellerBranch(), QStringLiteral("สาขาที่ 00004"));
    EXPECT_EQ(form.fullTaxInvoice().seller.branch, "00004");
}

}  // namespace
}  // namespace pos::test
