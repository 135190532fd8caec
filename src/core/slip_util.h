#pragma once

// Small text helpers shared by the slip layouts. Widths are in UTF-16 code units, the unit the
// printer width rules count in.

#include <string>
#include <string_view>

#include "core/escpos.h"
#include "core/format.h"
#include "core/slips.h"
#include "core/thai_encoder.h"

namespace pos::slip {

inline std::u16string padRight(std::u16string s, int width, char16_t fill = u' ') {
    if (int(s.size()) < width) s.append(std::size_t(width) - s.size(), fill);
    return s;
}
inline std::u16string padLeft(std::u16string s, int width, char16_t fill = u' ') {
    if (int(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), fill);
    return s;
}
inline std::u16string u16(std::string_view s) {
    return toUtf16(s);
}
inline int marks(std::u16string_view s) {
    return countWithoutThaiVowel(s)[1];
}
inline int visible(std::u16string_view s) {
    return countWithoutThaiVowel(s)[0];
}

inline std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n\f\v");
    return std::string(s.substr(b, e - b + 1));
}

// Pieces of the shop address, split at each backslash + "n" as typed in the back office.
inline std::vector<std::string> addressLines(const std::string& address) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto at = address.find("\\n", start);
        out.push_back(address.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 2;
    }
    return out;
}

inline std::string slipDate(std::int64_t ms, const SlipContext& ctx) {
    return formatDate(ms, kSlipDateFormat, "en", ctx.timeZone);
}

inline PosColumn textCol(std::string text, int width, PosStyles st) {
    return PosColumn{std::move(text), {}, width, st};
}
inline PosColumn encCol(std::u16string_view text, int width, PosStyles st) {
    return PosColumn{{}, thaiEncode(text), width, st, std::u16string(text)};
}
inline PosColumn encCol(std::string_view utf8, int width, PosStyles st) {
    return encCol(u16(utf8), width, st);
}
inline PosColumn emptyCol(int width, PosAlign a = PosAlign::left) {
    return PosColumn{{}, {}, width, PosStyles::plain(a)};
}

// [1 | 10 | 1] with the middle column given.
inline void centreRow(EscPosGenerator& g, PosColumn middle) {
    middle.width = 10;
    g.row({emptyCol(1), std::move(middle), emptyCol(1, PosAlign::right)});
}

inline std::string footerText(const SlipContext& ctx) {
    return "POS by " + ctx.vendorDomain;
}

inline void trainingBanner(EscPosGenerator& g) {
    centreRow(g, textCol("*** Training ***", 10, PosStyles::emphasis(g.paper(), PosAlign::center)));
}

// Shop name: double size when it is short enough for the line, then one blank line.
inline void shopName(EscPosGenerator& g, const Shop& shop, const PosPrinter& printer) {
    const std::u16string name = u16(shop.name);
    PosStyles st = PosStyles::boldStyle(PosAlign::center);
    if (double(name.size()) <= printer.charLen * 0.4) st.width = st.height = 2;
    centreRow(g, encCol(name, 10, st));
    g.emptyLines(1);
}

// Amount with two decimals, a space and the currency symbol.
inline std::string money(double amount, const Shop& shop) {
    return numberFormat2Digit(amount) + " " + shop.currencySymbol;
}

}  // namespace pos::slip
