#pragma once

// What a customer receipt says, apart from how it is laid out: which document it is, its titles,
// and money lines that add up to its total. The printed receipt and the on-screen receipt both
// read these, so the two never disagree.

#include <cstdint>
#include <string>
#include <vector>

#include "core/order.h"
#include "core/shop.h"
#include "core/tax_invoice.h"

namespace pos {

// Money in satang (hundredths of a baht), halves away from zero. Sums of printed amounts are
// made in satang so that the lines a customer adds up give exactly the printed total.
std::int64_t toSatang(double amount);
inline double fromSatang(std::int64_t satang) {
    return double(satang) / 100.0;
}

enum class ReceiptKind {
    preBill,         // not paid yet
    notTaxInvoice,   // training, or closed without payment (staff meal, a reason of the shop)
    abbreviated,     // a paid sale: abbreviated tax invoice
    fullTaxInvoice,  // a paid sale with the buyer's details
};

// Paid: the first payment has a method. A sale: paid and closed with "normal" (or no) close
// reason; anything else is a close without payment.
bool isPaid(const Order& order);
bool isSale(const Order& order);
ReceiptKind receiptKind(const Order& order, bool training, bool fullTaxInvoice);

// One title line, Thai beside English.
struct ReceiptTitle {
    std::string thai;
    std::string english;
    bool large = false;  // printed in large type
};
// A copy (any reprint) ends with "สำเนา / COPY" in large type.
std::vector<ReceiptTitle> receiptTitles(ReceiptKind kind, bool vatIncluded, bool copy = false);

// The printed invoice number, or the words saying it follows (a bill closed while offline gets
// its number from the server when it is uploaded).
inline constexpr const char* kInvoiceNumberFollows = "ออกภายหลัง / to follow";
std::string invoiceNumberText(const std::string& number);

// "สำนักงานใหญ่" for "" and "00000", else "สาขาที่ " + the five-digit number.
std::string branchText(const std::string& branch);

// The money lines of a receipt, in satang. subtotal - discount + serviceCharge + vat + rounding
// == total, always. On a VAT-included shop the subtotal and the discount are both without VAT.
struct ReceiptAmounts {
    std::int64_t subtotal = 0;
    std::int64_t discount = 0;
    std::int64_t serviceCharge = 0;
    std::int64_t vat = 0;
    std::int64_t rounding = 0;  // what the whole-baht (or cent) rounding of the total added
    std::int64_t total = 0;
    bool showDiscount = false;
    bool showServiceCharge = false;
    bool showVat = false;
    bool showRounding() const { return rounding != 0; }
};

// From the order's stored pricing block (its total, VAT and service charge as the till computed
// them) and its lines and coupon (the discount). A close without payment carries no service
// charge or VAT: its total is the subtotal less the discount.
ReceiptAmounts receiptAmounts(const Order& order, const ShopSetting& setting, bool serviceChargeEnabled);

}  // namespace pos
