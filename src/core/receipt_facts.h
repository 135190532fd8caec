#pragma once

// What a customer receipt says, apart from how it is laid out: which document it is, its titles,
// and money lines that add up to its total. The printed receipt and the on-screen receipt both
// read these, so the two never disagree.

#include <cstdint>
#include <string>
#include <vector>

#include "core/money_rows.h"
#include "core/order.h"
#include "core/shop.h"
#include "core/tax_invoice.h"

namespace pos {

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

// The prices a document shows: an abbreviated invoice lists retail prices, VAT included, in
// either VAT mode; the other documents the shop's own prices.
inline PriceBasis priceBasis(ReceiptKind kind) {
    return kind == ReceiptKind::abbreviated ? PriceBasis::vatInclusive : PriceBasis::asSold;
}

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

// The labels of the receipt's detail rows, Thai and English.
struct ReceiptLabel {
    const char* thai;
    const char* english;
};
namespace receipt_label {
inline constexpr ReceiptLabel number{"เลขที่", "No."};
inline constexpr ReceiptLabel posId{"เลขเครื่อง", "POS ID"};
inline constexpr ReceiptLabel order{"ออเดอร์", "Order"};
inline constexpr ReceiptLabel table{"โต๊ะ", "Table"};
inline constexpr ReceiptLabel date{"วันที่", "Date"};
inline constexpr ReceiptLabel issued{"วันที่ออก", "Issued"};
inline constexpr ReceiptLabel open{"เปิดบิล", "Open"};
inline constexpr ReceiptLabel waiter{"พนักงาน", "Waiter"};
inline constexpr ReceiptLabel cashier{"แคชเชียร์", "Cashier"};
inline constexpr ReceiptLabel method{"ชำระโดย", "Method"};
inline constexpr ReceiptLabel taxId{"เลขประจำตัวผู้เสียภาษี", "Tax ID"};
inline constexpr ReceiptLabel seller{"ผู้ขาย", "Seller"};
inline constexpr ReceiptLabel buyer{"ผู้ซื้อ", "Buyer"};
}  // namespace receipt_label

// The full tax invoice's statement of the abbreviated invoice it takes the place of.
std::string replacesStatement(const std::string& abbreviatedNumber);

// Who served the bill: the staff member who opened it (its first log). The table's comment is a
// note about the table, not a name.
std::string waiterName(const Order& order);

// The registered name a tax invoice is issued under: the shop's registered name, or its trade
// name when none is set.
std::string registeredName(const Shop& shop);

// A buyer's branch is printed only for a business (a tax id of a juristic person starts with 0);
// a private person has no head office.
bool isBusinessBuyer(const AddressDetail& buyer);

// "สำนักงานใหญ่" for "" and "00000", else "สาขาที่ " + the five-digit number.
std::string branchText(const std::string& branch);

}  // namespace pos
