// The printer settings' test print.
#include "core/slip_util.h"
#include "core/slips.h"

namespace pos {

using namespace slip;

Bytes printerTestPage(const PosPrinter& printer, const SlipContext& ctx) {
    // Laid out on the printer's own paper: a 58 mm printer would break 80 mm lines mid-word.
    EscPosGenerator g(printer.paper(), ctx.painterFor(printer));
    // A Bluetooth printer gets only this short page: no code table or font is set, and the
    // registration warning below is not reached.
    if (printer.type == kPrinterBluetooth) {
        g.textThai(u16("Test Receipt " + printer.name));
        g.emptyLines(2);
        g.cut();
        return g.take();
    }
    g.setCodeTable(printer.codeTable);
    g.setFont(printer.posFont);
    // A USB printer is named on the page, any other by its address and port.
    if (printer.type == kPrinterUsb)
        g.row({encCol("Test Receipt : " + printer.name, 12, PosStyles::boldStyle())});
    else
        g.text("Test Receipt " + printer.ip + ":" + std::to_string(printer.port));
    g.setWordWrap(true);
    // The sample stacks Thai vowels and tone marks above and below their letters, so a wrong code
    // table or font shows on paper.
    g.row({encCol("ทดสอบ : หมูหมึกกุ้งไก่ อุ่นหุงตุ๋นต้มนึ่ง", 11, PosStyles::boldStyle()), emptyCol(1)});
    if (ctx.posRegistrationMissing()) {
        g.emptyLines(1);
        g.row({encCol(kPosRegistrationWarningThai, 12, PosStyles::boldStyle())});
        g.row({textCol(kPosRegistrationWarning, 12, PosStyles::boldStyle())});
    }
    g.feed(2);
    g.cut();
    return g.take();
}

}  // namespace pos
