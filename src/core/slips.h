#pragma once

// The printed documents: customer receipt, QR printout, kitchen ticket and sales summary.
// Each is a function of its inputs only (the order or report, the printer, and what the
// session would give: shop, POS id, service-charge flag, mode, the time to print), so the same
// input always gives the same bytes. A layout fault or a missing picture fails with pos::Error
// and no bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cash_shift.h"
#include "core/config.h"
#include "core/escpos.h"
#include "core/order.h"
#include "core/orders_report.h"
#include "core/pos_printer.h"
#include "core/shop.h"
#include "core/slip_assets.h"
#include "core/tax_invoice.h"

namespace pos {

// The vendor's web domain printed in slip footers ("POS by " + domain).
inline constexpr const char* kVendorDomain = "quorvel.example";

// What the slips take from the session.
struct SlipContext {
    Shop shop;
    std::string posId;  // the server's number for this device
    // The Revenue Department's registration number of this POS; printed as the POS id when set.
    std::string revenuePosId;
    bool serviceChargeEnabled = false;
    AppMode mode = AppMode::live;
    std::int64_t now = 0;  // ms since the epoch: the time printed on tickets
    std::string timeZone;  // Olson id of the printed times; empty for the device's zone
    std::string vendorDomain = kVendorDomain;
    const SlipAssets* assets = nullptr;  // null: the built-in pictures
    // Draws text lines for printers that print text as pictures; null: they get text bytes too.
    const TextPainter* textPainter = nullptr;

    bool training() const { return mode == AppMode::develop; }
    const std::string& printedPosId() const { return revenuePosId.empty() ? posId : revenuePosId; }
    // A VAT-registered shop's live device prints tax invoices, which need the registration
    // number of an approved POS.
    bool posRegistrationMissing() const { return !shop.taxId.empty() && !training() && revenuePosId.empty(); }
    const SlipAssets& pictures() const { return assets ? *assets : builtInSlipAssets(); }
    const TextPainter* painterFor(const PosPrinter& printer) const {
        return printer.textAsPicture ? textPainter : nullptr;
    }
};

struct ReceiptOptions {
    bool displayQr = false;
    std::optional<FullTaxInvoice> fullTaxInvoiceDetail;
    // "scb_prompt_pay" when qrImage is the bank's QR; anything else selects the shop's static QR.
    std::optional<std::string> gateways;
    std::optional<GreyImage> qrImage;
    // A reprint of a slip handed out before: titled "สำเนา / COPY".
    bool copy = false;
};

// Customer receipt: pre-bill while unpaid, abbreviated tax invoice once paid, full tax invoice
// with buyer details; optionally the payment QR block.
Bytes orderReceipt(const Order& order, const PosPrinter& printer, const SlipContext& ctx,
                   const ReceiptOptions& options = {});

// The QR symbol of `data`; with the footer, a blank line, the vendor footer and a cut.
Bytes qrPrint(const std::string& data, bool footer, const PosPrinter& printer, const SlipContext& ctx);

// The payment QR on a slip of its own, which cashier and customer can check before paying: the
// shop, "สแกนเพื่อชำระ", the QR as wide as the head, the amount, the order number, the vendor
// footer and a cut.
Bytes paymentQrSlip(const std::string& data, const Order& order, const PosPrinter& printer,
                    const SlipContext& ctx);

// A picture as wide as the printer's head (384 dots on 58 mm, 576 on 80 mm), aspect kept: raster
// image on 58 mm paper, column image on 80 mm.
Bytes imagePrint(const GreyImage& image, const PosPrinter& printer);

// Titles of the kitchen's cancel and move tickets.
inline constexpr const char* kCancelTicketTitle = "ยกเลิก / VOID";
std::string moveTicketTitle(const std::string& fromTable, const std::string& toTable);

// Kitchen ticket for the given lines (grouped first); stamped with ctx.now. A title, when
// given, heads it in large type ("ยกเลิก / VOID", "ย้ายโต๊ะ A3 → G2").
Bytes orderTicket(const Order& order, const std::vector<CartItem>& lines, const PosPrinter& printer,
                  const SlipContext& ctx, const std::string& title = {});

// The texts the caller shows for service charge, VAT, discount, total and number of orders.
struct SummaryLabels {
    std::string serviceCharge = "Service charge";
    std::string vat = "VAT";
    std::string discount = "Discount";
    std::string total = "Total";
    std::string totalOrder = "Total order";
};

struct SummaryInput {
    std::string areaText = "all";
    SummaryLabels labels;
    std::int64_t from = 0;  // ms since the epoch
    std::int64_t to = 0;
    OrdersReport report;
    bool cashShiftBlock = false;
    bool itemsSoldBlock = false;
    // The shift the cash-shift block describes (currentCashShift); no block without one.
    std::optional<CashShift> cashShift;
};

Bytes orderSummary(const SummaryInput& input, const PosPrinter& printer, const SlipContext& ctx);

// What the test print (and the settings) say while posRegistrationMissing().
inline constexpr const char* kPosRegistrationWarningThai = "คำเตือน: ยังไม่ได้ตั้งเลขทะเบียนเครื่อง POS ของกรมสรรพากร";
inline constexpr const char* kPosRegistrationWarning =
    "Warning: the Revenue Department POS number of this device is not set; tax invoices need it.";

// The settings screen's test print, laid out for the printer's paper: the code table and font, a first
// line naming the printer (its address for a network printer), a Thai sample, the warning when
// the device lacks its POS registration number (posRegistrationMissing), a feed and a cut.
// A Bluetooth printer gets only its name, blank lines and the cut.
Bytes printerTestPage(const PosPrinter& printer, const SlipContext& ctx);

}  // namespace pos
