#pragma once

// Small text helpers shared by the slip layouts. Widths are in UTF-16 code units, the unit the
// printer width rules count in.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/escpos.h"
#include "core/format.h"
#include "core/slips.h"
#include "core/text_wrap.h"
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

// [1 | 10 | 1] with the middle column given. With word wrap on, a text too long for the ten
// twelfths that fits the whole line takes the whole line rather than breaking.
inline void centreRow(EscPosGenerator& g, PosColumn middle) {
    if (g.wordWrap()) {
        const std::size_t bytes = middle.text.empty() ? middle.textEncoded.size() : middle.text.size();
        const double cw = double(paperWidthDots(g.paper())) / paperChars(g.paper()) * middle.styles.width;
        const auto room = [&](int from, int to) {
            return std::size_t(std::max(0.0, std::floor((g.colPos(to) - 5 - g.colPos(from)) / cw)));
        };
        if (bytes > room(1, 11) && bytes <= room(0, 12)) {
            // A whole-line chunk starts at the margin: centred by the blanks before it.
            const std::size_t lead = (room(0, 12) - bytes) / 2;
            if (middle.text.empty()) {
                middle.textEncoded.insert(middle.textEncoded.begin(), lead, ' ');
                middle.source.insert(0, lead, u' ');
            } else {
                middle.text.insert(0, lead, ' ');
            }
            middle.width = 12;
            middle.styles.align = PosAlign::left;
            g.row({std::move(middle)});
            return;
        }
    }
    middle.width = 10;
    g.row({emptyCol(1), std::move(middle), emptyCol(1, PosAlign::right)});
}

// The twelfths a column starting at the margin needs to hold `chars` characters of the given
// width multiplier whole, and at least `least`: a label that does not fit its column would
// print cut in two ("Tabl" / "e" on 58 mm paper).
inline int labelTwelfths(const EscPosGenerator& g, std::size_t chars, int least, int widthMul = 1) {
    const double cw = double(paperWidthDots(g.paper())) / paperChars(g.paper()) * widthMul;
    int k = std::max(1, least);
    while (k < 12 && std::floor((g.colPos(k) - 5) / cw) < double(chars)) ++k;
    return k;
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

// A full-width line of `label` on the left and `value` on the right, `charLen` cells in all: the
// label takes W(share) and the value W(1 - share) while both fit there; else the value keeps its
// right edge and starts one space after the label at the least; a label too long for that goes on lines of
// its own, the value right-aligned below it. Never wider than the paper, so the printer breaks no line.
inline std::vector<std::u16string> leftRight(const std::u16string& label, const std::u16string& value,
                                             int charLen, double share) {
    const int lw = int(charLen * share), vw = int(charLen * (1 - share));
    const int l = visible(label), v = visible(value);
    if (l <= lw && v <= vw) return {padRight(label, lw + marks(label)) + padLeft(value, vw + marks(value))};
    // Ending where the other lines end (W(share) + W(1 - share) may be a cell short of the line).
    for (const int end : {lw + vw, charLen})
        if (l + 1 + v <= end) return {label + std::u16string(std::size_t(end - l - v), u' ') + value};
    std::vector<std::u16string> out = wrapText(label, charLen);
    out.push_back(padLeft(value, charLen + marks(value)));
    return out;
}

// Text on full-width lines broken at word ends to the line's width.
inline void wrappedText(EscPosGenerator& g, std::string_view utf8, int charLen) {
    for (const auto& line : wrapText(u16(utf8), charLen)) g.textThai(line);
}

// Amount with two decimals, a space and the currency symbol.
inline std::string money(double amount, const Shop& shop) {
    return numberFormat2Digit(amount) + " " + shop.currencySymbol;
}

}  // namespace pos::slip
