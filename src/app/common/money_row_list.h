#pragma once

// The money rows of a bill as a screen lists them: core's rows (the same as the slip's), each
// with its label in the screen's language and the one money text.

#include <string>

#include <QString>
#include <QVariantList>

#include "core/money_rows.h"

namespace pos {

// One map per row: "kind" (subtotal, discount, service_charge, vat, rounding, total, before_vat,
// vat_included), "label", "value" (the money text, the discount as a positive amount subtracted),
// "counted" (the row adds to the total) and "total" (it is the total).
QVariantList moneyRowList(const MoneyRows& rows, const Coupon& coupon, const QString& language,
                          const std::string& currencySymbol);

}  // namespace pos
