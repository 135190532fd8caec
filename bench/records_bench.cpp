// Reading and writing the largest records the client handles: a long order and a full menu;
// and storing the working copy of a long order durably, the two ways the local store writes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/document_store.h"
#include "core/order.h"

namespace {

using pos::Json;

// An order of `lines` lines as the server sends it: options, notes, logs and a payment.
std::string orderText(int lines) {
    Json items = Json::array();
    for (int i = 0; i < lines; ++i) {
        // Three options per line, of which only the middle one (k equal to 1) has a true status.
        Json options = Json::array();
        for (int k = 0; k < 3; ++k)
            options.push_back({{"id", k + 1},
                               {"name", "Option " + std::to_string(k)},
                               {"price", 10.0 * k},
                               {"status", k == 1}});
        items.push_back({{"id", 1000 + i},
                         {"categoryId", i % 12},
                         {"name", "\u0E1C\u0E31\u0E14\u0E44\u0E17\u0E22 Pad Thai " + std::to_string(i)},
                         {"labelname", "PT" + std::to_string(i)},
                         {"desc", "Stir-fried rice noodles with egg, tofu and peanuts"},
                         {"imageUrl", "item_" + std::to_string(i)},
                         {"price", 60 + i},
                         {"qty", 1 + i % 3},
                         {"chkcoupon", 1},
                         {"subTotal", 0},
                         {"note", i % 4 ? "" : "no peanuts"},
                         {"productType", i % 4},
                         {"options", options},
                         {"status", "update"},
                         {"kdsFinisted", 0},
                         {"createTS", 1765000000000 + i},
                         {"updateTS", 1765000000000 + i}});
    }
    Json logs = Json::array();
    for (int i = 0; i < 5; ++i)
        logs.push_back(
            {{"staff", {{"id", 3}, {"name", "Nok"}, {"status", 1}, {"role", "staff"}, {"shopId", 7}}},
             {"note", "edit"},
             {"timeStamp", 1765000000000 + i}});
    // Amounts come in mixed forms: subTotal, recvAmount and change are strings, while total and
    // vat are numbers. Reading this order therefore exercises both.
    const Json order = {
        {"id", 4242},
        {"areaName", "Garden"},
        {"table", {{"id", 12}, {"areaId", 2}, {"name", "G12"}, {"status", 1}, {"comment", ""}}},
        {"logs", logs},
        {"items", items},
        {"pricing", {{"subTotal", "12345.5"}, {"total", 13210.0}, {"vat", 864.2}, {"services_charge", 0}}},
        {"coupon", {{"name", "Ten"}, {"code", "TEN"}, {"value", 10}, {"distype", 1}}},
        {"payment", {{{"method", "cash"}, {"recvAmount", "14000"}, {"closepay", "normal"}}}},
        {"change", "790"},
        {"status", 1},
        {"notebill", ""},
        {"delivery_method", 3}};
    return order.dump();
}

// Builds the menu as JSON text with ids counted from 1 and spread over 40 categories, so 2000
// items put 50 into each.
std::string catalogueText(int items) {
    Json arr = Json::array();
    for (int i = 0; i < items; ++i) {
        Json options = Json::array();
        for (int k = 0; k < 3; ++k)
            options.push_back({{"id", k + 1}, {"name", "Size " + std::to_string(k)}, {"price", 5.0 * k}});
        // Odd items get a full image address and even ones a bare name, so both forms pass through
        // the reader.
        arr.push_back({{"id", i + 1},
                       {"categoryId", i % 40},
                       {"name", "\u0E15\u0E49\u0E21\u0E22\u0E33 Tom Yum " + std::to_string(i)},
                       {"labelname", "TY" + std::to_string(i)},
                       {"desc", "Hot and sour soup"},
                       {"imageUrl", i % 2 ? "https://cdn.example/" + std::to_string(i) + ".jpg"
                                          : "item_" + std::to_string(i)},
                       {"price", 80 + i % 50},
                       {"chkcoupon", 1},
                       {"productType", i % 4},
                       {"options", options}});
    }
    return arr.dump();
}

// Text in, text out: what storing or uploading a long order costs.
void BM_Order100RoundTrip(benchmark::State& state) {
    // Built once ahead of the loop, so generating the text is not timed.
    const std::string text = orderText(100);
    const pos::ShopSetting shop;
    // The context holds a pointer to shop, which is declared first and so outlives it.
    const pos::ReadContext ctx{"http://127.0.0.1:8080/uploads/restorants/", &shop};
    for (auto _ : state) {
        const pos::Order order = pos::Order::fromJson(pos::jr::parse(text), ctx);
        std::string out = order.toJson().dump();
        benchmark::DoNotOptimize(out);
    }
    // Only the input text is counted, although each round both reads it and writes it out again.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_Order100RoundTrip)->Unit(benchmark::kMicrosecond);

// The record alone, from and to parsed JSON.
void BM_Order100RecordOnly(benchmark::State& state) {
    // Parsing happens before the loop and no text is written inside it. Set against
    // BM_Order100RoundTrip, this shows how much of the time goes into the JSON text itself.
    const Json j = pos::jr::parse(orderText(100));
    for (auto _ : state) {
        Json out = pos::Order::fromJson(j).toJson();
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Order100RecordOnly)->Unit(benchmark::kMicrosecond);

void BM_Catalogue2000RoundTrip(benchmark::State& state) {
    const std::string text = catalogueText(2000);
    // Left at its defaults, without the base address and shop setting that the order round trip
    // passes.
    const pos::ReadContext ctx;
    for (auto _ : state) {
        const Json arr = pos::jr::parse(text);
        std::vector<pos::CategoryItem> items;
        // The element count is known after parsing, so reserving it keeps the vector from growing,
        // and moving its items, inside the timed loop.
        items.reserve(arr.size());
        for (const auto& e : arr) items.push_back(pos::CategoryItem::fromJson(e, ctx));
        // The records are turned back into JSON only when the whole menu has been read, so all
        // 2000 exist at once, as in a client holding its catalogue.
        Json out = Json::array();
        for (const auto& i : items) out.push_back(i.toJson());
        std::string written = out.dump();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_Catalogue2000RoundTrip)->Unit(benchmark::kMillisecond);

// A 100-line order (about 60 KB) stored after each change, flushed to disk every time: with
// inPlace 0 the atomic way (a new file renamed over the old one, file and folder flushed), with
// 1 into the document's journal slots (the older one overwritten in place, its data flushed).
void BM_StoreOrderDurably(benchmark::State& state) {
    const bool inPlace = state.range(0) == 1;
    std::string dir = (std::filesystem::temp_directory_path() / "qpos-bench-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters in dir itself, hence the writable
    // data(); it returns null on failure. From here on dir names the real folder.
    if (!::mkdtemp(dir.data())) return state.SkipWithError("no temporary folder");
    Json order = pos::jr::parse(orderText(100));
    {
        // The inner block ends the store's life before its folder is removed below.
        pos::DocumentStore store{dir};
        // Saved once outside the timing, so that in both modes the loop starts with the document
        // already stored.
        store.saveDocument("unSaveOrders/12", order, 4242);
        int n = 0;
        for (auto _ : state) {
            // Each round changes the note, so every save carries content that differs from the one
            // before.
            order["notebill"] = "change " + std::to_string(++n);
            if (inPlace)
                store.saveDocumentInPlace("unSaveOrders/12", order, 4242);
            else
                store.saveDocument("unSaveOrders/12", order, 4242);
        }
        // The size of the last version stands for all rounds. The counter makes earlier ones only
        // a few bytes shorter: "change 9" is one byte less than "change 10".
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(order.dump().size()));
    }
    std::filesystem::remove_all(dir);
}
// Wall-clock time is used because waiting for the disk to flush takes hardly any CPU time and
// would otherwise barely show.
BENCHMARK(BM_StoreOrderDurably)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
