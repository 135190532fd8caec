/*
 * Flattens money rows into a list of maps for QML, one map per row and in the same order. Kinds
 * become fixed strings and amounts formatted text, so the reader needs neither the enum nor the
 * currency rules.
 */
#include "app/common/money_row_list.h"

namespace pos {

namespace {

const char* kindName(MoneyRowKind kind) {
    // Without a default case a compiler can warn about a kind that has no name here; the return
    // after the switch covers values outside the enum.
    switch (kind) {
        case MoneyRowKind::subtotal:
            return "subtotal";
        case MoneyRowKind::discount:
            return "discount";
        case MoneyRowKind::serviceCharge:
            return "service_charge";
        case MoneyRowKind::vat:
            return "vat";
        case MoneyRowKind::rounding:
            return "rounding";
        case MoneyRowKind::total:
            return "total";
        case MoneyRowKind::beforeVat:
            return "before_vat";
        case MoneyRowKind::vatIncluded:
            return "vat_included";
    }
    return "";
}

}  // namespace

QVariantList moneyRowList(const MoneyRows& rows, const Coupon& coupon, const QString& language,
                          const std::string& currencySymbol) {
    QVariantList out;
    const std::string lang = language.toStdString();
    // "counted" is false exactly when the row's sign() is 0, and "total" marks rows of the total
    // kind.
    for (const MoneyRow& r : rows.rows)
        out << QVariantMap{
            {QStringLiteral("kind"), QString::fromLatin1(kindName(r.kind))},
            {QStringLiteral("label"), QString::fromStdString(moneyRowLabel(r.kind, rows, coupon, lang))},
            {QStringLiteral("value"),
             QString::fromStdString(moneyText(fromSatang(r.satang), currencySymbol))},
            {QStringLiteral("counted"), r.sign() != 0},
            {QStringLiteral("total"), r.kind == MoneyRowKind::total}};
    return out;
}

}  // namespace pos
