// The ordering rules run on every tap in the cart; a large table's order has about 100 lines.
// Target: each operation well under 0.5 ms on such an order.
#include <benchmark/benchmark.h>

#include "core/order.h"

namespace {

using namespace pos;

// 100 lines over 40 dishes: repeats that group, notes and options that do not, a few
// single-choice drinks.
Order hundredLines() {
    Order o = Order::init(-1, ShopTable{.id = 1, .areaId = 1, .name = "T1"}, "Hall");
    for (int i = 0; i < 100; ++i) {
        CartItem l;
        l.id = i % 40;
        l.name = "dish " + std::to_string(l.id);
        l.imageUrl = "https://img.example/" + std::to_string(l.id) + ".jpg";
        l.price = 40 + l.id;
        l.qty = 1 + i % 3;
        l.chkcoupon = i % 2;
        l.note = i % 7 == 0 ? "no chili" : "";
        l.productType = l.id % 10 == 0 ? 1 : 3;
        l.options = {CartOption{1, "egg", 10, i % 4 == 0}, CartOption{2, "cheese", 15, false},
                     CartOption{3, "large", 20, i % 5 == 0}};
        l.createTS = 1'700'000'000'000 + i;
        l.updateTS = l.createTS;
        o.items.push_back(std::move(l));
    }
    o.coupon = Coupon{.value = 10, .distype = 1};
    return o;
}

void BM_UpdateTotal(benchmark::State& state) {
    Order o = hundredLines();
    ShopSetting shop;
    shop.services_charge_enable = 1;
    for (auto _ : state) {
        o.updateTotal(shop);
        benchmark::DoNotOptimize(o.pricing.total);
    }
}
BENCHMARK(BM_UpdateTotal)->Unit(benchmark::kMicrosecond);

void BM_GroupCartItems(benchmark::State& state) {
    const Order o = hundredLines();
    for (auto _ : state) benchmark::DoNotOptimize(CartItemToJson::groupCartItems(o.items));
}
BENCHMARK(BM_GroupCartItems)->Unit(benchmark::kMicrosecond);

void BM_GetDiffItems(benchmark::State& state) {
    const Order previous = hundredLines();
    Order current = previous;
    // A round of edits: more of some dishes, a note changed, two lines gone, one added.
    for (std::size_t i = 0; i < current.items.size(); i += 9) current.items[i].qty += 1;
    current.items[5].note = "less salt";
    current.items.erase(current.items.begin() + 20, current.items.begin() + 22);
    current.items.push_back(previous.items[3]);
    current.items.back().id = 77;
    for (auto _ : state)
        benchmark::DoNotOptimize(CartItemToJson::getDiffItems(current.items, previous.items, true, 1));
}
BENCHMARK(BM_GetDiffItems)->Unit(benchmark::kMicrosecond);

}  // namespace
