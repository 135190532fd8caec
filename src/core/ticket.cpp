// Kitchen ticket and sales summary.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/slip_util.h"
#include "core/slips.h"
#include "core/text_wrap.h"

namespace pos {

using namespace slip;

namespace {

// Both builders below call this right after making the generator: the code table and font are set
// first, so the banner and the text after it already use them. In training mode the banner is the
// first thing on the paper.
void prologue(EscPosGenerator& g, const PosPrinter& printer, const SlipContext& ctx) {
    g.setCodeTable(printer.codeTable);
    g.setFont(printer.posFont);
    if (ctx.training()) trainingBanner(g);
}

// Head rows [2 label | 9 value | 1], the label column wider where the paper is too narrow for
// the longest label of the block to stay whole.
struct HeadRows {
    EscPosGenerator& g;
    int labelWidth;
    // `longest` counts bytes, which equals characters only because both callers pass ASCII labels;
    // a Thai label would be counted at three bytes a letter.
    HeadRows(EscPosGenerator& gen, std::initializer_list<std::string_view> labels) : g(gen) {
        std::size_t longest = 0;
        for (const auto l : labels) longest = std::max(longest, l.size());
        labelWidth = labelTwelfths(g, longest, 2);
    }
    void operator()(const char* label, PosColumn value) const {
        // Replaces whatever width the caller gave, since the three columns have to share the 12
        // parts of a row: a label column of 2 leaves 9 for the value, one of 3 leaves 8, and 1
        // stays empty at the right.
        value.width = 11 - labelWidth;
        g.row({textCol(label, labelWidth, PosStyles::boldStyle()), std::move(value),
               emptyCol(1, PosAlign::right)});
    }
};

// `left` filled with dashes to `leftCells` cells and `right` filled with dashes on its left up
// to the paper's edge, as one full-width line of exactly `charLen` cells: the half-line columns
// of a row hold a character less than half a line, which pushed the last dash, the baht sign or
// a digit onto a line of its own. A left text too long for that goes first on lines of its own,
// broken between words, and its last piece carries the fill.
void dashLine(EscPosGenerator& g, int charLen, int leftCells, const std::u16string& left,
              const std::u16string& right, const PosStyles& st) {
    // Example for 48 cells, `leftCells` 24, "Cash " (5 cells) and " 100.00" (7 cells): lw is
    // max(5, min(24, 41)) = 24, so "Cash " gets 19 dashes after it and " 100.00" gets 17 before
    // it, 48 in all. With a left text of 30 cells lw is 30, and the right part has 18 cells, 11 of
    // them dashes.
    const int r = visible(right);
    const auto fits = [&](const std::u16string& l) { return visible(l) + r <= charLen; };
    std::vector<std::u16string> pieces{left};
    if (!fits(left)) pieces = wrapText(left, charLen);
    // Pieces before the last are printed without fill. wrapText gives at least one piece even for
    // an empty text, so `back()` below has something to return.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) g.textThai(pieces[i], st);
    const std::u16string& last = pieces.back();
    if (fits(last)) {
        // The left part cannot take cells that `right` needs: `fits` has shown that the piece is
        // at most charLen - r wide, and the min holds the wished width to the same bound.
        const int lw = std::max(visible(last), std::min(leftCells, charLen - r));
        // The pads count code units while lw and charLen count cells. Marks take a unit but no
        // cell, so they are added back; without that a Thai text would get too few dashes and the
        // line would end short of the edge.
        g.textThai(padRight(last, lw + marks(last), u'-') + padLeft(right, charLen - lw + marks(right), u'-'),
                   st);
        return;
    }
    // Even the last piece has no room beside `right`, so it stands alone and `right` follows on
    // its own lines, wrapped at the full width and pushed to the right edge by dashes.
    g.textThai(last, st);
    for (const auto& piece : wrapText(right, charLen))
        g.textThai(padLeft(piece, charLen + marks(piece), u'-'), st);
}

void footer(EscPosGenerator& g, const SlipContext& ctx) {
    centreRow(g, encCol(footerText(ctx), 10, PosStyles::plain(PosAlign::center)));
}

}  // namespace

// orderTicket turns this arrow into "->" when it prints without a painter.
std::string moveTicketTitle(const std::string& fromTable, const std::string& toTable) {
    return "ย้ายโต๊ะ " + fromTable + " → " + toTable;
}

Bytes orderTicket(const Order& order, const std::vector<CartItem>& lines, const PosPrinter& printer,
                  const SlipContext& ctx, const std::string& title) {
    // Grouping comes first, so the running number further down counts grouped dishes, not the cart
    // lines passed in.
    const std::vector<CartItem> grouped = CartItemToJson::groupCartItems(lines);
    const TextPainter* painter = ctx.painterFor(printer);
    EscPosGenerator g(printer.paper(), painter);
    prologue(g, printer, ctx);
    // Names and notes break between words, never inside one.
    g.setWordWrap(true);
    if (!title.empty()) {
        // The code table has no arrow: a printer that takes text prints "->".
        std::string text = title;
        if (!painter)
            for (auto at = text.find("→"); at != std::string::npos; at = text.find("→", at))
                text.replace(at, std::string("→").size(), "->");
        centreRow(g, encCol(text, 10, PosStyles::emphasis(g.paper(), PosAlign::center)));
        g.emptyLines(1);
    }
    const auto bold = PosStyles::boldStyle();
    const HeadRows headRow(g, {"Table", "Waiter", "Order", "Time"});
    // An order on table id 1 gets no Table row.
    if (order.table.id != 1) {
        std::string table = order.table.name;
        // Only the first underscore goes: "A_1" prints as "A1", "A_1_2" as "A1_2".
        if (const auto at = table.find('_'); at != std::string::npos) table.erase(at, 1);
        headRow("Table", encCol(table + " (" + order.areaName + ")", 9, bold));
    }
    headRow("Waiter", encCol(order.table.comment, 9, bold));
    headRow("Order", textCol(std::to_string(order.id), 9, PosStyles::plain()));
    headRow("Time", encCol(slipDate(ctx.now, ctx), 9, PosStyles::plain()));
    g.hr(printer.charLen);
    g.row({textCol("Name", 9, PosStyles::plain()), textCol("Qty", 3, PosStyles::plain(PosAlign::center))});
    g.emptyLines(1);
    int n = 0;
    for (const auto& line : grouped) {
        ++n;
        g.row({encCol(std::to_string(n) + ". " + line.name, 9, PosStyles::plain()),
               textCol(std::to_string(line.qty), 3, PosStyles::plain(PosAlign::center))});
        // Each option on a line of its own under the dish, the note behind a marker: a cook
        // never reads an option or a note as another dish.
        for (const auto& option : line.optionNames())
            g.row({encCol("   + " + option, 11, PosStyles::plain()), emptyCol(1)});
        const std::string note = trim(line.note);
        // Sent for a dish without a note as well, then with an empty text in the first column.
        g.row({encCol(note.empty() ? std::string() : "   >> " + note, 11, PosStyles::plain()), emptyCol(1)});
    }
    g.emptyLines(1);
    footer(g, ctx);
    g.cut();
    return g.take();
}

Bytes orderSummary(const SummaryInput& in, const PosPrinter& printer, const SlipContext& ctx) {
    const Shop& shop = ctx.shop;
    const int cl = printer.charLen;
    // Rounds down; on an odd width dashLine leaves the spare cell to the right part.
    const int half = cl / 2;
    const PaperSize paper = printer.paper();
    EscPosGenerator g(paper, ctx.painterFor(printer));
    prologue(g, printer, ctx);
    g.setWordWrap(true);
    if (shop.id == 40) {
        const GreyImage& crest = ctx.pictures().crestGray;
        // Without the picture this shop gets no summary at all: the throw leaves before any bytes
        // are returned.
        if (crest.empty()) throw Error("missing picture assets/images/CrestGray.jpg");
        // Four fifths of the paper's width, the fraction cut off: 576 dots would give 460.
        g.imageRaster(scaleToWidth(crest, int(2 * paperWidthDots(paper) / 2.5)));
    }
    shopName(g, shop, printer);
    for (const auto& piece : addressLines(shop.address))
        centreRow(g, encCol(piece, 10, PosStyles::plain(PosAlign::center)));
    centreRow(g, encCol("Tel: " + shop.phone, 10, PosStyles::plain(PosAlign::center)));
    g.emptyLines(1);

    const auto bold = PosStyles::boldStyle();
    const auto boldRight = PosStyles::boldStyle(PosAlign::right);
    const HeadRows headRow(g, {"Area", "From", "To"});
    headRow("Area", encCol(in.areaText, 9, bold));
    headRow("From", encCol(slipDate(in.from, ctx), 9, PosStyles::plain()));
    headRow("To", encCol(slipDate(in.to, ctx), 9, PosStyles::plain()));
    g.emptyLines(1);

    const auto heading = [&](const char* left, const char* right) {
        g.row({textCol(left, 6, bold), textCol(right, 6, boldRight)});
    };
    const auto dashPair = [&](const std::string& left, const std::string& right) {
        dashLine(g, cl, half, u16(left), u16(right), PosStyles::plain());
    };
    // The leading space keeps the last dash off the amount.
    const auto cash = [&](double amount) { return " " + money(amount, shop); };

    const OrdersReport& r = in.report;
    if (!r.summary.empty()) {
        heading("Payment Method", "Total");
        g.emptyLines(1);
        for (const auto& m : r.summary) {
            dashPair(m.methodName + " ", cash(m.price));
            g.emptyLines(1);
        }
        g.hr(cl);
    }

    if (in.itemsSoldBlock && !r.itemsSold.empty()) {
        g.emptyLines(1);
        heading("Items sold", "Quantity");
        g.emptyLines(1);
        // On a 48-cell line this is 33, so `first` holds at most 32 units with its trailing space.
        // The left part is then filled to 36 cells (0.75), which lines up the quantity columns as
        // long as a quantity needs no more than the other 12.
        const int limit = int(cl * 0.7);
        std::int64_t sum = 0;
        for (const auto& item : r.itemsSold) {
            sum += item.qty;
            std::u16string first, second;
            const std::u16string name = u16(item.name);
            std::size_t start = 0;
            for (;;) {
                const auto sp = name.find(u' ', start);
                const std::u16string word = name.substr(start, sp == std::u16string::npos ? sp : sp - start);
                // Sizes are code units here, so Thai marks count although they take no cell; the
                // limit is reached sooner than on paper, not later.
                if (int(first.size() + word.size()) + 1 < limit)
                    first += word + u" ";
                else
                    second += word + u" ";
                // The last word has no space after it: `npos` as the count took the rest of the
                // name. An empty name passes through once, with an empty word.
                if (sp == std::u16string::npos) break;
                start = sp + 1;
            }
            dashLine(g, cl, int(cl * 0.75), first, u16(" " + numberFormat(double(item.qty))),
                     PosStyles::plain());
            if (!second.empty()) g.row({encCol(second, 11, PosStyles::plain()), emptyCol(1)});
        }
        g.emptyLines(1);
        dashLine(g, cl, half, u"Total Items sold", u16(" " + numberFormat(double(sum))), bold);
        g.emptyLines(1);
        g.hr(cl);
    }

    g.emptyLines(1);
    heading("Summary", "Total");
    g.emptyLines(1);
    dashPair(in.labels.serviceCharge, cash(r.totalServiceCharge));
    g.emptyLines(1);
    dashPair(in.labels.vat, cash(r.totalVat));
    g.emptyLines(1);
    dashPair(in.labels.discount, cash(r.discount));
    g.emptyLines(1);
    dashPair(in.labels.total, cash(r.total));
    g.emptyLines(1);
    // A count and not an amount, so it goes around `cash` and brings its own leading space.
    dashPair(in.labels.totalOrder, " " + numberFormat(double(r.orderItem)));

    if (!r.notPaid.empty()) {
        g.emptyLines(1);
        g.hr(cl);
        g.emptyLines(1);
        heading("Close without payment", "Total");
        g.emptyLines(1);
        for (const auto& m : r.notPaid) {
            dashPair(m.closepay + " " + m.methodName, cash(m.price));
            g.emptyLines(1);
        }
    }

    // The switch alone is not enough: `cashShift` may be empty, and it is dereferenced in the next
    // line.
    if (in.cashShiftBlock && in.cashShift) {
        const CashShift& s = *in.cashShift;
        g.emptyLines(1);
        g.hr(cl);
        g.emptyLines(1);
        heading("Cash shift", "Total");
        g.emptyLines(1);
        // Order cash, Paid in and Paid out are added up from the shift's logs here; the other
        // three amounts are printed as stored.
        const std::pair<const char*, double> rows[] = {
            {"Start Amount", s.startAmount},         {"Order cash", ShiftLogs::total(s.shiftLogs)},
            {"Paid in", PayLogs::paidIn(s.payLogs)}, {"Paid out", PayLogs::paidOut(s.payLogs)},
            {"Total Amount", s.totalAmount},         {"Close Amount", s.closeAmount},
        };
        for (const auto& [label, amount] : rows) {
            dashPair(label, cash(amount));
            g.emptyLines(1);
        }
        if (!s.note.empty()) {
            // The note takes the place of an amount. One too long for the line makes dashLine
            // print "Note" alone and the wrapped text under it.
            dashPair("Note", s.note);
            g.emptyLines(1);
        }
    }

    g.emptyLines(1);
    footer(g, ctx);
    g.emptyLines(1);
    // prologue has printed the banner at the top already, so a training summary carries it at both
    // ends.
    if (ctx.training()) trainingBanner(g);
    if (paper == PaperSize::mm80) g.feed(1);
    g.cut();
    return g.take();
}

}  // namespace pos
