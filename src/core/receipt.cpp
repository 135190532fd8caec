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

void labelRow(EscPosGenerator& g, const char* label, const std::string& value, bool encoded = true) {
    g.row({textCol(label, 3, PosStyles::boldStyle()),
           encoded ? encCol(value, 8, PosStyles::plain()) : textCol(value, 8, PosStyles::plain()),
           emptyCol(1, PosAlign::right)});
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
    if (kind == ReceiptKind::abbreviated) labelRow(g, "Inv No#", invoiceNumberText(order.invoiceNo));
    if (kind == ReceiptKind::fullTaxInvoice) {
        const auto& inv = *opt.fullTaxInvoiceDetail;
        labelRow(g, "Inv No#", invoiceNumberText(inv.number));
        const std::string& abb = inv.replaces.empty() ? order.invoiceNo : inv.replaces;
        if (!abb.empty()) labelRow(g, "Ref#", abb);
    }
    // The tax id goes on bills and tax invoices only: a slip of no sale claims no tax.
    if (kind == ReceiptKind::preBill || kind == ReceiptKind::abbreviated)
        labelRow(g, "TAX ID#", shop.taxId, false);
    if (!ctx.printedPosId().empty()) labelRow(g, "POS ID#", ctx.printedPosId());
    if (order.id > 0) labelRow(g, "Order", std::to_string(order.id));
    if (order.table.id != 1) labelRow(g, "Table", order.areaName + " - " + order.table.name);
    if (!order.logs.empty()) {
        const OrderLog& last = order.logs.back();
        if (last.note == "closed") {
            labelRow(g, "Date", slipDate(last.timeStamp, ctx));
            if (!trim(last.staff.name).empty()) labelRow(g, "Cashier", last.staff.name);
        } else {
            labelRow(g, "Open", slipDate(order.logs.front().timeStamp, ctx));
        }
    }
    if (!trim(order.table.comment).empty()) labelRow(g, "Waiter", order.table.comment);
    if (paid) {
        const auto& first = order.payment.front();
        labelRow(g, "Method", first.closepay == "normal" ? first.method : order.payment.back().closepay);
    }
    if (fullTax) {
        const auto& inv = *opt.fullTaxInvoiceDetail;
        const auto party = [&](const AddressDetail& p) {
            if (!p.address.empty()) wrappedText(g, p.address, cl);
            // The branch stays whole: beside the tax id, or on a line of its own.
            const std::string id = "Tax Id: " + p.taxId, branch = branchText(p.branch);
            if (visible(u16(id + " " + branch)) <= cl) {
                g.textThai(u16(id + " " + branch));
            } else {
                wrappedText(g, id, cl);
                wrappedText(g, branch, cl);
            }
        };
        g.emptyLines(1);
        g.row({encCol(inv.seller.name.empty() ? std::string("Company Address") : inv.seller.name, 11,
                      PosStyles::boldStyle()),
               emptyCol(1)});
        party(inv.seller);
        g.emptyLines(1);
        g.row({textCol("Customer", 11, PosStyles::boldStyle()), emptyCol(1)});
        if (!inv.customer.name.empty()) wrappedText(g, inv.customer.name, cl);
        party(inv.customer);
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
