#pragma once

// The output-tax report on a receipt printer: the seller, the period, one block per invoice
// (number and date, the buyer of a full invoice, amount before VAT, VAT and total, and why a
// row is not counted), then the period's sums.

#include <string>

#include "core/escpos.h"
#include "core/pos_printer.h"
#include "core/sales_tax_report.h"
#include "core/shop.h"

namespace pos {

// `period` is printed as given (for example "12/2026"); dates are the shop's, UTC plus
// `utcOffsetMinutes`; `training` prints the training banner at both ends.
Bytes salesTaxSlip(const SalesTaxReport& report, const Shop& shop, const std::string& period,
                   int utcOffsetMinutes, bool training, const PosPrinter& printer);

}  // namespace pos
