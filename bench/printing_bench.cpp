// Building slips and encoding Thai text: a receipt of a 50-line Thai order should take under
// 200 us, and the encoder should run above 100 MB/s.
#include <benchmark/benchmark.h>

#include "core/slips.h"
#include "core/thai_encoder.h"

namespace {

using namespace pos;

// Times the slip builders and the Thai encoder purely in memory, with nothing sent to a printer.
// The receipt and ticket benchmarks build the same fixed order and shop before their loops and
// turn them into bytes inside them. The encoder benchmarks share thaiText(), which repeats a
// sample sentence up to a wanted length, and report their speed against the UTF-8 size of that
// text. Results go through DoNotOptimize, so the compiler cannot drop the work being timed.
Order fiftyLineThaiOrder() {
    const char* dishes[] = {"ข้าวผัดกุ้ง",  "ต้มยำกุ้งน้ำข้น",      "ผัดไทยกุ้งสด",     "แกงเขียวหวานไก่", "ส้มตำไทย",
                            "ชาไทยเย็น", "กะเพราหมูสับไข่ดาว", "ข้าวเหนียวมะม่วง", "น้ำมะพร้าวปั่น",    "ยำวุ้นเส้น"};
    Order o = Order::init(
        4321, ShopTable{.id = 4, .areaId = 1, .name = "T_4", .status = 1, .comment = "สมชาย"}, "ในร้าน");
    for (int i = 0; i < 50; ++i) {
        CartItem c;
        c.id = 100 + i;
        c.name = c.labelname = std::string(dishes[i % 10]) + " " + std::to_string(i);
        c.price = 40 + i;
        c.qty = 1 + i % 3;
        c.productType = 3;
        c.options = {CartOption{1, "พิเศษ", 10, i % 2 == 0}};
        if (i % 5 == 0) c.note = "ไม่เผ็ด";
        c.createTS = c.updateTS = 1797300000000 + i;
        o.items.push_back(c);
    }
    // Fixed figures that are not derived from the lines above, so changing the lines does not
    // change the printed totals.
    o.pricing = {5000, 5885, 360.5, 467.3};
    o.payment = {OrderPayment{.method = "cash", .recvAmount = 6000, .closepay = "normal"}};
    o.logs = {OrderLog{User{}, "open", 1797300000000}, OrderLog{User{}, "closed", 1797303600000}};
    return o;
}

SlipContext thaiShop() {
    SlipContext ctx;
    ctx.shop.id = 7;
    ctx.shop.name = "ร้านอาหารครัวไทย";
    // The doubled backslash puts a backslash and the letter n into the address, two characters and
    // not a line break.
    ctx.shop.address = "99/1 ถนนสุขุมวิท\\nกรุงเทพฯ 10110";
    ctx.shop.phone = "02-123-4567";
    ctx.shop.taxId = "0105551234567";
    ctx.shop.currency = "THB";
    ctx.shop.currencySymbol = "\u0E3F";
    ctx.shop.setting.services_charge_enable = 1;
    ctx.posId = "POS-0007";
    ctx.serviceChargeEnabled = true;
    // Five minutes after the closed log entry. A fixed time and zone keep the slip the same from
    // run to run.
    ctx.now = 1797303900000;
    ctx.timeZone = "Asia/Bangkok";
    return ctx;
}

void BM_Receipt50ThaiLines(benchmark::State& state) {
    const Order order = fiftyLineThaiOrder();
    const SlipContext ctx = thaiShop();
    PosPrinter printer;
    printer.paperSize = int(state.range(0));
    // Argument 2 gives 48 characters a line, argument 1 gives 32.
    printer.charLen = printer.paperSize == 2 ? 48 : 32;
    std::size_t size = 0;
    for (auto _ : state) {
        Bytes b = orderReceipt(order, printer, ctx);
        size = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_Receipt50ThaiLines)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Ticket50ThaiLines(benchmark::State& state) {
    const Order order = fiftyLineThaiOrder();
    const SlipContext ctx = thaiShop();
    // Left at its default settings, unlike the printer of the receipt benchmark.
    PosPrinter printer;
    for (auto _ : state) {
        Bytes b = orderTicket(order, order.items, printer, ctx);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_Ticket50ThaiLines)->Unit(benchmark::kMicrosecond);

std::u16string thaiText(std::size_t units) {
    const std::u16string sample = u"ร้านอาหารครัวไทย ข้าวผัดกุ้ง ต้มยำกุ้งน้ำข้น 120 ฿ ";
    std::u16string s;
    while (s.size() < units) s += sample;
    // Cuts the last copy to the exact length, counted in UTF-16 units. The cut may fall inside a
    // word but cannot split a character's code, as each one in the sample fits a single unit.
    s.resize(units);
    return s;
}

// Input bytes counted as UTF-8, the form the text arrives in.
void BM_ThaiEncodeBytes(benchmark::State& state) {
    const std::u16string text = thaiText(std::size_t(state.range(0)));
    const std::size_t utf8 = toUtf8(text).size();
    Bytes out;
    // clear() keeps the capacity, so output of up to two bytes per unit is encoded without
    // allocating inside the loop.
    out.reserve(text.size() * 2);
    for (auto _ : state) {
        out.clear();
        thaiEncodeAppend(text, out);
        benchmark::DoNotOptimize(out.data());
    }
    // A Thai letter is one UTF-16 unit but three bytes in UTF-8, so counting units would give a
    // much lower figure.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(utf8));
}
BENCHMARK(BM_ThaiEncodeBytes)->Arg(64)->Arg(1 << 20);

void BM_ThaiEncoderValues(benchmark::State& state) {
    const std::u16string text = thaiText(std::size_t(state.range(0)));
    const std::size_t utf8 = toUtf8(text).size();
    // The encoder returns its result here instead of filling a buffer it is handed, so producing
    // that result is part of the time.
    for (auto _ : state) benchmark::DoNotOptimize(thaiEncoderForESCPOS(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(utf8));
}
BENCHMARK(BM_ThaiEncoderValues)->Arg(1 << 20);

// From UTF-8 text, as the layouts receive it.
void BM_ThaiEncodeFromUtf8(benchmark::State& state) {
    const std::string text = toUtf8(thaiText(std::size_t(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(thaiEncode(std::string_view(text)));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ThaiEncodeFromUtf8)->Arg(1 << 20);

}  // namespace
