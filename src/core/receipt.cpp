// Customer receipt and the QR and picture printouts.
#include <cmath>

#include "core/error.h"
#include "core/receipt_facts.h"
#include "core/slip_util.h"
#include "core/slips.h"

namespace pos {

using namespace slip;

namespace {

// Item price text: "#,###,##0.##", the currency symbol, and a trailing space.
std::u16string itemPrice(double amount, const Shop& shop) {
    return u16(numberFormat(amount) + " " + shop.currencySymbol + " ");
}

// A detail row [4 label | 7 value | 1]: the Thai label, with the English one beside it where the
// column holds both.
void labelRow(EscPosGenerator& g, const ReceiptLabel& label, const std::string& value) {
    const double cw = double(paperWidthDots(g.paper())) / paperChars(g.paper());
    const auto room = std::size_t(std::max(0.0, std::floor((g.colPos(4) - 5) / cw)));
    const std::u16string both = u16(std::string(label.thai) + " " + label.english);
    g.row({encCol(both.size() <= room ? both : u16(label.thai), 4, PosStyles::boldStyle()),
           encCol(value, 7, PosStyles::plain()), emptyCol(1, PosAlign::right)});
}

// Lines typed in the back office, each centred; blank lines are left out.
void shopLines(EscPosGenerator& g, const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto nl = text.find('\n', start);
        const std::string line =
            trim(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (!line.empty()) centreRow(g, encCol(line, 10, PosStyles::plain(PosAlign::center)));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

// The Thai label with the English one beside it while the line holds both and `room` more
// cells; the Thai one alone otherwise. A column of a row counts its marks too (`units`).
std::u16string bilingual(const MoneyRowLabel& label, int room, int cells, bool units = false) {
    const std::u16string both = u16(label.thai + " " + label.english);
    return (units ? int(both.size()) : visible(both)) + room <= cells ? both : u16(label.thai);
}

// A line's prices on the rows' basis (with VAT on an abbreviated invoice of a VAT-excluded shop).
void itemLines(EscPosGenerator& g, const CartItem& item, const PosPrinter& printer, const Shop& shop,
               PriceBasis basis) {
    const int cl = printer.charLen;
    const std::u16string name = u16(item.labelname);
    const double lineTotal = fromSatang(linePrice(item, shop.setting, basis));
    const double factor = item.getTotalPrice() != 0 ? lineTotal / item.getTotalPrice() : 1.0;
    const std::u16string price = itemPrice(lineTotal, shop);
    const int w75 = int(cl * 0.75), w25 = int(cl * 0.25);

    if (item.qty == 1 && printer.paper() == PaperSize::mm80 && visible(price) <= w25) {
        // W(0.75) cells for the name whatever its marks, then the price; a longer name goes on
        // to the next lines, broken between words.
        const auto pieces = wrapText(name, w75);
        const int pm = marks(price);
        std::u16string p = padLeft(price, w25 + pm);
        g.textThai(padRight(pieces.front(), w75 + marks(pieces.front())) +
                   p.substr(std::min(p.size(), std::size_t(pm))));
        for (std::size_t i = 1; i < pieces.size(); ++i) g.textThai(pieces[i]);
    } else {
        g.row({encCol(name, 11, PosStyles::plain()), emptyCol(1, PosAlign::right)});
        const std::u16string qtyLine = u" QTY " + u16(std::to_string(item.qty)) + u" x " +
                                       u16(numberFormat(item.getTotalPricePerEach() * factor)) + u" Each";
        for (const auto& line : leftRight(qtyLine, price, cl, 0.75)) g.textThai(line);
    }
    // Every chosen option on a line of its own under the dish, wrapped within the paper.
    for (const auto& option : item.optionNames())
        g.row({encCol("  + " + option, 11, PosStyles::plain()), emptyCol(1)});
    if (!item.note.empty()) g.row({encCol("  - " + item.note, 11, PosStyles::plain()), emptyCol(1)});
}

}  // namespace

Bytes imagePrint(const GreyImage& image, const PosPrinter& printer) {
    if (image.empty()) throw Error("cannot print an empty picture");
    EscPosGenerator g(printer.paper());
    // As wide as the head: a wider picture would lose its right part, and a QR cut so does not scan.
    const GreyImage scaled = scaleToWidth(image, headWidthDots(printer.paper()));
    if (printer.paper() == PaperSize::mm58)
        g.imageRaster(scaled);
    else
        g.image(scaled);
    return g.take();
}

// The footer flag decides whether this is a slip of its own: true adds the footer text and the
// cut, false leaves the code alone so that it can sit inside another slip.
Bytes qrPrint(const std::string& data, bool footer, const PosPrinter& printer, const SlipContext& ctx) {
    EscPosGenerator g(printer.paper(), ctx.painterFor(printer));
    g.qrcode(data);
    if (footer) {
        g.emptyLines(1);
        centreRow(g, encCol(footerText(ctx), 10, PosStyles::plain(PosAlign::center)));
        g.cut();
    }
    return g.take();
}

Bytes paymentQrSlip(const std::string& data, const Order& order, const PosPrinter& printer,
                    const SlipContext& ctx) {
    const PaperSize paper = printer.paper();
    const GreyImage qr = renderQrImage(data, headWidthDots(paper));
    if (qr.empty()) throw Error("cannot draw a QR of the payment");
    EscPosGenerator g(paper, ctx.painterFor(printer));
    g.setWordWrap(true);
    g.setCodeTable(printer.codeTable);
    if (ctx.training()) trainingBanner(g);
    shopName(g, ctx.shop, printer);
    const auto bold = PosStyles::boldStyle(PosAlign::center);
    centreRow(g, encCol("สแกนเพื่อชำระ", 10, bold));
    centreRow(g, textCol("Scan to pay", 10, bold));
    g.raw(imagePrint(qr, printer));
    const auto em = PosStyles::emphasis(paper, PosAlign::center);
    if (order.pricing.total > 0)
        centreRow(g, encCol("ยอดชำระ " + money(order.pricing.total, ctx.shop), 10, em));
    if (order.id > 0)
        centreRow(g, encCol(std::string(receipt_label::order.thai) + " " + std::to_string(order.id), 10,
                            PosStyles::plain(PosAlign::center)));
    if (order.table.id != 1 && !order.table.name.empty())
        centreRow(g, encCol(std::string(receipt_label::table.thai) + " " + order.table.name, 10,
                            PosStyles::plain(PosAlign::center)));
    g.emptyLines(1);
    centreRow(g, encCol(footerText(ctx), 10, PosStyles::plain(PosAlign::center)));
    if (paper == PaperSize::mm80) g.feed(1);
    g.cut();
    return g.take();
}

Bytes orderReceipt(const Order& source, const PosPrinter& printer, const SlipContext& ctx,
                   const ReceiptOptions& opt) {
    const Shop& shop = ctx.shop;
    const ShopSetting& set = shop.setting;
    const int cl = printer.charLen;
    const PaperSize paper = printer.paper();

    Order order = source;
    order.items = CartItemToJson::groupCartItems(source.items);

    EscPosGenerator g(paper, ctx.painterFor(printer));
    g.setWordWrap(true);
    g.setCodeTable(printer.codeTable);
    if (ctx.training()) trainingBanner(g);
    if (shop.id == 40) {
        const GreyImage& crest = ctx.pictures().crestGray;
        if (crest.empty()) throw Error("missing picture assets/images/CrestGray.jpg");
        g.imageRaster(scaleToWidth(crest, paper == PaperSize::mm58 ? 297 : 446));
    }
    shopName(g, shop, printer);

    const bool paid = isPaid(order);
    const bool fullTax = opt.fullTaxInvoiceDetail.has_value();
    const ReceiptKind kind = receiptKind(order, ctx.training(), fullTax);
    const auto bold = PosStyles::boldStyle(PosAlign::center);
    const auto plainCentre = PosStyles::plain(PosAlign::center);
    // A bill and an abbreviated invoice name the seller as registered, its tax id and the
    // establishment that issues them (a full invoice names them in its seller block); a slip of
    // no sale claims no tax.
    if (kind == ReceiptKind::preBill || kind == ReceiptKind::abbreviated) {
        const std::string legal = registeredName(shop);
        if (legal != shop.name) centreRow(g, encCol(legal, 10, plainCentre));
        if (!trim(shop.taxId).empty()) {
            centreRow(g, encCol(std::string(receipt_label::taxId.thai) + " " + shop.taxId, 10, plainCentre));
            centreRow(g, encCol(branchText(shop.branch), 10, plainCentre));
        }
    }
    shopLines(g, shop.receiptHeader);
    // Large type: double height, and double width where the line has the room for it.
    PosStyles large = bold;
    large.height = 2;
    large.width = paper == PaperSize::mm80 ? 2 : 1;
    const bool copy = opt.copy || (fullTax && opt.fullTaxInvoiceDetail->copy);
    for (const auto& title :
         receiptTitles(kind, set.vat_exclude == 0 || kind == ReceiptKind::abbreviated, copy)) {
        centreRow(g, encCol(title.thai, 10, title.large ? large : bold));
        centreRow(g, textCol(title.english, 10, title.large ? large : bold));
    }
    g.emptyLines(1);
    namespace L = receipt_label;
    if (kind == ReceiptKind::abbreviated) labelRow(g, L::number, invoiceNumberText(order.invoiceNo));
    if (kind == ReceiptKind::fullTaxInvoice) {
        const auto& inv = *opt.fullTaxInvoiceDetail;
        labelRow(g, L::number, invoiceNumberText(inv.number));
        // The invoice is dated the day it is issued, which may be after the sale.
        if (inv.issuedAt > 0) labelRow(g, L::issued, slipDate(inv.issuedAt, ctx));
    }
    if (!ctx.printedPosId().empty()) labelRow(g, L::posId, ctx.printedPosId());
    if (order.id > 0) labelRow(g, L::order, std::to_string(order.id));
    if (order.table.id != 1) labelRow(g, L::table, order.areaName + " - " + order.table.name);
    if (!order.logs.empty()) {
        const OrderLog& last = order.logs.back();
        if (last.note == "closed") {
            labelRow(g, L::date, slipDate(last.timeStamp, ctx));
            if (!trim(last.staff.name).empty()) labelRow(g, L::cashier, last.staff.name);
        } else {
            labelRow(g, L::open, slipDate(order.logs.front().timeStamp, ctx));
        }
    }
    if (const std::string waiter = waiterName(order); !waiter.empty()) labelRow(g, L::waiter, waiter);
    if (paid) {
        const auto& first = order.payment.front();
        labelRow(g, L::method, first.closepay == "normal" ? first.method : order.payment.back().closepay);
    }
    if (fullTax) {
        const auto& inv = *opt.fullTaxInvoiceDetail;
        const std::string& abb = inv.replaces.empty() ? order.invoiceNo : inv.replaces;
        if (!abb.empty()) wrappedText(g, replacesStatement(abb), cl);
        // The branch stays whole: beside the tax id, or on a line of its own. A private buyer
        // has no head office or branch.
        const auto party = [&](const ReceiptLabel& role, const AddressDetail& p, bool withBranch) {
            g.emptyLines(1);
            g.row({encCol(std::string(role.thai) + " / " + role.english, 11, PosStyles::boldStyle()),
                   emptyCol(1)});
            if (!p.name.empty()) g.row({encCol(p.name, 11, PosStyles::boldStyle()), emptyCol(1)});
            if (!p.address.empty()) wrappedText(g, p.address, cl);
            const std::string id = std::string(L::taxId.thai) + " " + p.taxId;
            const std::string branch = withBranch ? branchText(p.branch) : std::string();
            if (branch.empty()) {
                wrappedText(g, id, cl);
            } else if (visible(u16(id + " " + branch)) <= cl) {
                g.textThai(u16(id + " " + branch));
            } else {
                wrappedText(g, id, cl);
                wrappedText(g, branch, cl);
            }
        };
        party(L::seller,
              inv.seller.name.empty()
                  ? AddressDetail{registeredName(shop), shop.address, shop.taxId, shop.branch}
                  : inv.seller,
              true);
        party(L::buyer, inv.customer, isBusinessBuyer(inv.customer));
        g.emptyLines(1);
    }

    g.hr(cl);
    g.row({textCol("Items", 6, PosStyles::boldStyle()),
           textCol("Price", 6, PosStyles::boldStyle(PosAlign::right))});
    // An abbreviated invoice lists retail prices, VAT included, whatever the shop's VAT mode.
    const PriceBasis basis = priceBasis(kind);
    for (const auto& item : order.items) itemLines(g, item, printer, shop, basis);
    const MoneyRows rows = moneyRows(order, set, ctx.serviceChargeEnabled, basis);
    const auto amountLine = [&](const MoneyRow& row) {
        const std::u16string value = u16(money(fromSatang(row.satang), shop));
        const std::u16string label =
            bilingual(moneyRowLabel(row.kind, rows, order.coupon), visible(value) + 2, cl);
        for (const auto& line : leftRight(label, value, cl, 0.5)) g.textThai(line);
    };

    g.hr(cl);
    // The rows after the total say what it holds; a rule sets them apart from the sum.
    for (const MoneyRow& row : rows.rows) {
        if (row.kind == MoneyRowKind::total) continue;
        if (row.kind == MoneyRowKind::beforeVat) continue;
        if (row.kind == MoneyRowKind::vatIncluded) continue;
        amountLine(row);
    }
    g.hr(cl);
    const auto emLeft = PosStyles::emphasis(paper, PosAlign::left);
    const auto emRight = PosStyles::emphasis(paper, PosAlign::right);
    // Five twelfths hold "รับเงิน" in double width on 80 mm; seven the largest amounts.
    const int labelCells = int(
        std::floor((g.colPos(5) - 5) / (double(paperWidthDots(paper)) / paperChars(paper) * emLeft.width)));
    const auto bigRow = [&](const MoneyRowLabel& label, double amount) {
        g.row({encCol(bilingual(label, 0, labelCells, true), 5, emLeft),
               encCol(money(amount, shop), 7, emRight)});
    };
    bigRow(moneyRowLabel(MoneyRowKind::total, rows, order.coupon), fromSatang(rows.total()));
    if (paid) bigRow(kReceivedLabel, order.payment.front().recvAmount);
    if (!order.payment.empty()) {
        const auto& first = order.payment.front();
        const double change = first.recvAmount - order.pricing.total;
        if (first.recvAmount > 0 && std::floor(change) > 0) {
            if (first.method.empty()) g.emptyLines(1);
            bigRow(kChangeLabel, change);
        }
    }

    if (rows.find(MoneyRowKind::vatIncluded)) {
        g.hr(cl);
        for (const MoneyRow& row : rows.rows)
            if (row.kind == MoneyRowKind::beforeVat || row.kind == MoneyRowKind::vatIncluded) amountLine(row);
    }
    g.emptyLines(2);

    if (opt.displayQr && opt.gateways) {
        const bool scb = *opt.gateways == "scb_prompt_pay" && opt.qrImage;
        if (!set.static_qr_data.empty() || scb) {
            centreRow(g, textCol("--------  Scan here to pay --------", 10, bold));
            g.emptyLines(1);
            const GreyImage& logo = ctx.pictures().thaiQrLogo;
            if (logo.empty()) throw Error("missing picture assets/images/thai_qr_logo.png");
            g.raw(imagePrint(logo, printer));
        }
        if (scb) {
            g.raw(imagePrint(*opt.qrImage, printer));
        } else {
            const GreyImage qr = renderQrImage(set.static_qr_data, headWidthDots(paper));
            if (!qr.empty()) g.raw(imagePrint(qr, printer));
        }
        if (shop.id == 35 && opt.qrImage) {
            g.emptyLines(2);
            const GreyImage& qvl = ctx.pictures().qvlGray;
            if (qvl.empty()) throw Error("missing picture assets/images/qvlGray.jpg");
            g.raw(imagePrint(qvl, printer));
            g.raw(imagePrint(*opt.qrImage, printer));
        }
        g.emptyLines(2);
    }

    if (paid) {
        centreRow(g, textCol("-------- Follow us --------", 10, bold));
        if (!shop.urlSocial.empty()) {
            centreRow(g, encCol("Social QR", 10, bold));
            g.raw(qrPrint(shop.urlSocial, false, printer, ctx));
        }
        g.emptyLines(1);
    }

    shopLines(g, shop.receiptFooter);
    g.emptyLines(1);
    for (const auto& piece : addressLines(shop.address))
        centreRow(g, encCol(piece, 10, PosStyles::plain(PosAlign::center)));
    centreRow(g, encCol("Tel: " + shop.phone, 10, PosStyles::plain(PosAlign::center)));
    g.emptyLines(1);
    centreRow(g, encCol(footerText(ctx), 10, PosStyles::plain(PosAlign::center)));
    if (ctx.training())
        centreRow(g, textCol("*** Training ***", 10, PosStyles::emphasis(paper, PosAlign::center)));
    if (paper == PaperSize::mm80) g.feed(1);
    g.cut();
    return g.take();
}

}  // namespace pos
