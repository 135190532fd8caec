#pragma once

// A scripted output-tax report service: a manager of a VAT-registered shop, a month with an
// abbreviated invoice replaced by a full one and another counted, no printer.

#include "app/back_office/sales_tax_service.h"
#include "support/fake_session_state.h"

namespace pos::test {

class FakeSalesTax : public SalesTaxService {
public:
    FakeSalesTax() {
        User user;
        user.id = 2;
        user.name = "Manager";
        user.role = "manager";
        user.level = kManager;
        user.shopId = 1;
        Shop shop;
        shop.id = 1;
        shop.name = "ครัวบ้านไทย";
        shop.legalName = "บริษัท บ้านไทย คิทเช่น จำกัด";
        shop.taxId = "0105561000003";
        state.user = user;
        state.shop = shop;
        SalesTaxRow a;
        a.number = "1-000001";
        a.kind = "abbreviated";
        a.issuedAt = now - 3600000;
        a.beforeVat = 93.46;
        a.vat = 6.54;
        a.total = 100;
        a.counted = false;
        a.replacedBy = "F1-000001";
        SalesTaxRow b = a;
        b.number = "1-000002";
        b.counted = true;
        b.replacedBy.clear();
        SalesTaxRow f = a;
        f.number = "F1-000001";
        f.kind = "full";
        f.counted = true;
        f.replacedBy.clear();
        f.replaces = "1-000001";
        f.buyerName = "บริษัท ลูกค้า จำกัด";
        f.buyerTaxId = "0994000165510";
        f.buyerBranch = "00001";
        report.rows = {a, b, f};
        report.sum();
    }

    std::int64_t nowMs() const override { return now; }
    QCoro::Task<SalesTaxReport> fetchReport(std::int64_t from, std::int64_t to) override {
        ++fetches;
        SalesTaxReport r = report;
        r.from = from;
        r.to = to;
        co_return r;
    }
    bool hasPrinter() const override { return false; }
    QCoro::Task<bool> print(SalesTaxReport, QString, int) override { co_return false; }
    QString documentsDir() const override { return QStringLiteral("/tmp/qpos-documents"); }

    // A manager of a VAT-registered shop, the session the screen is given with this service.
    FakeSessionState state;
    SalesTaxReport report;
    std::int64_t now = 1765800000000;  // 15 Dec 2025
    int fetches = 0;
};

}  // namespace pos::test
