/*
 * Decides what a receipt states, from the order's payments, coupon and stored pricing. Two facts
 * drive it: whether the first payment has a method, and whether its close reason is normal.
 * receiptKind turns them into a document kind, which receiptTitles turns into titles, while
 * receiptAmounts uses the close reason to choose between full money lines and a bare subtotal less
 * discount.
 */
#include "core/receipt_facts.h"

#include <cmath>

namespace pos {

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The close reason of the first payment is "normal" (or there is none).
bool normalClose(const Order& order) {
    if (order.payment.empty()) return true;
    const std::string reason = trimmed(order.payment.front().closepay);
    return reason.empty() || reason == "normal";
}

std::int64_t withoutVat(double amount, const ShopSetting& s) {
    return toSatang(OrderPricing::beforeVat(amount, s));
}

}  // namespace

std::int64_t toSatang(double amount) {
    // A stored amount such as 52.165 is 52.164999... in binary; the nudge lets its half go up
    // as the printed figure says it should.
    const double scaled = amount * 100.0;
    // The nudge follows the sign, so 52.165 gives 5217 and -52.165 gives -5217. It is far too
    // small to lift a lower figure: 52.1649 stays at 5216.
    return std::int64_t(std::llround(scaled + (scaled >= 0 ? 1e-7 : -1e-7)));
}

bool isPaid(const Order& order) {
    return !order.payment.empty() && !order.payment.front().method.empty();
}

bool isSale(const Order& order) {
    return isPaid(order) && normalClose(order);
}

ReceiptKind receiptKind(const Order& order, bool training, bool fullTaxInvoice) {
    // The unpaid test comes first, so a request for a full tax invoice has no effect on an open
    // bill. It has none in training or after a close for another reason either.
    if (!isPaid(order)) return training ? ReceiptKind::notTaxInvoice : ReceiptKind::preBill;
    if (training || !normalClose(order)) return ReceiptKind::notTaxInvoice;
    return fullTaxInvoice ? ReceiptKind::fullTaxInvoice : ReceiptKind::abbreviated;
}

std::vector<ReceiptTitle> receiptTitles(ReceiptKind kind, bool vatIncluded, bool copy) {
    std::vector<ReceiptTitle> out;
    switch (kind) {
        case ReceiptKind::preBill:
            out.push_back({"ไม่ใช่ใบกำกับภาษี", "NOT A TAX INVOICE", false});
            break;
        case ReceiptKind::notTaxInvoice:
            out.push_back({"ไม่ใช่ใบกำกับภาษี", "NOT A TAX INVOICE", true});
            break;
        case ReceiptKind::abbreviated:
            out.push_back({"ใบกำกับภาษีอย่างย่อ", "Tax Invoice (ABB)", false});
            if (vatIncluded) out.push_back({"ภาษีมูลค่าเพิ่มรวมอยู่ในราคาแล้ว", "Vat Included", false});
            break;
        case ReceiptKind::fullTaxInvoice:
            out.push_back({"ใบกำกับภาษี", "Tax Invoice", false});
            if (vatIncluded) out.push_back({"ภาษีมูลค่าเพิ่มรวมอยู่ในราคาแล้ว", "Vat Included", false});
            break;
    }
    if (copy) out.push_back({"สำเนา", "COPY", true});
    return out;
}

std::string invoiceNumberText(const std::string& number) {
    return number.empty() ? std::string(kInvoiceNumberFollows) : number;
}

std::string branchText(const std::string& branch) {
    const std::string b = trimmed(branch);
    if (b.empty() || b == "00000" || b == "สำนักงานใหญ่") return "สำนักงานใหญ่";
    return "สาขาที่ " + b;
}

ReceiptAmounts receiptAmounts(const Order& order, const ShopSetting& setting, bool serviceChargeEnabled) {
    ReceiptAmounts a;
    const double gross = order.pricing.subTotal;
    const double discount = order.getDiscountAmount();
    // Both on the subtotal's basis: the discount is what the coupon took off that subtotal.
    a.subtotal = withoutVat(gross, setting);
    // Taken as the difference of two rounded figures, so subtotal less discount is exactly the
    // rounded discounted price. If 107.00 is 100.00 before VAT and 96.30 is 90.00, the discount
    // line reads 10.00.
    a.discount = a.subtotal - withoutVat(gross - discount, setting);
    a.showDiscount = order.coupon.value > 0;
    // An order without payments counts as a normal close, so a pre-bill goes on to the full lines.
    // Here the charges and rounding stay 0 and their lines hidden.
    if (!normalClose(order)) {
        a.total = a.subtotal - a.discount;
        return a;
    }
    a.serviceCharge = toSatang(order.pricing.services_charge);
    // A dine-in order shows the line even at zero while the charge is enabled.
    a.showServiceCharge = a.serviceCharge != 0 || (order.delivery_method == kDineIn && serviceChargeEnabled);
    a.vat = toSatang(order.pricing.vat);
    a.showVat = a.vat != 0;
    a.total = toSatang(order.pricing.total);
    // The remainder is what makes the lines meet the total: 100.00 - 10.00 + 9.00 + 6.93 is
    // 105.93, so a total of 106.00 leaves a rounding of 0.07.
    a.rounding = a.total - (a.subtotal - a.discount + a.serviceCharge + a.vat);
    return a;
}

}  // namespace pos
