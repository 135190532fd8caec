/*
 * Checks how an order from the server takes in a copy of itself stored as JSON. Each case builds
 * both sides from fixture lines, turns the cached side into JSON, merges it and compares the
 * resulting lines and the number of diagnostics. The time stamps decide between two copies of a
 * line, and lines found only in the copy are added as cached. The remaining tests cover the
 * recalculated price and the inputs that must leave the order as it was.
 */
#include <gtest/gtest.h>

#include "core/order.h"
#include "support/ordering_fixtures.h"

namespace pos {
namespace {

using testing::editAt;
using testing::line;
using testing::orderWith;

// Takes the line by value, so the shared server line stays unchanged. Leaving out the note clears
// it.
CartItem edited(CartItem l, std::int64_t qty, std::int64_t updateTS, std::string note = {}) {
    l.qty = qty;
    l.updateTS = updateTS;
    l.note = std::move(note);
    return l;
}

// Goes through the written form on purpose, so the merge sees just what a stored order would hold.
// Fields that are not written, such as isCache, do not reach it.
Json storedCopy(std::vector<CartItem> lines) {
    return orderWith(std::move(lines)).toJson();
}

struct Outcome {
    std::int64_t id;
    std::int64_t qty;
    std::string status;
    bool isCache;
    bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print readable lines instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{" << o.id << " x" << o.qty << " " << o.status << (o.isCache ? " cached}" : "}");
}

std::vector<Outcome> outcome(const Order& o) {
    std::vector<Outcome> out;
    for (const auto& l : o.items) out.push_back({l.id, l.qty, l.status, l.isCache});
    return out;
}

// A cached line replaces the server's only with a strictly later stamp: 150 beats 100, but 100 and
// 50 do not. It must also have a quantity above 0, and no server line of that dish may have stamp
// 0. A line the server lacks is appended as cached, even at quantity 0, but dropped at -1.
TEST(MergeFromCache, WhichCopyOfALineWins) {
    const CartItem server = line(1, 2, 50, "", 100, "update");  // createTS 100, updateTS 100
    struct Case {
        const char* name;
        std::vector<CartItem> serverLines;
        std::vector<CartItem> cachedLines;
        std::vector<Outcome> expected;
        // Counts only the refused later edits. Dropping a negative offline line or an older copy
        // is expected and reports nothing.
        std::size_t diagnostics;
    };
    const Case cases[] = {
        {"edited later here", {server}, {edited(server, 3, 150)}, {{1, 3, "change", false}}, 0},
        {"server copy as new", {server}, {edited(server, 3, 100)}, {{1, 2, "update", false}}, 0},
        {"server copy newer", {server}, {edited(server, 3, 50)}, {{1, 2, "update", false}}, 0},
        {"later here but quantity 0", {server}, {edited(server, 0, 150)}, {{1, 2, "update", false}}, 1},
        {"later here but the dish has an unstamped server line",
         {server, line(1, 1, 50, "x", 0)},
         {edited(server, 3, 150)},
         {{1, 2, "update", false}, {1, 1, "update", false}},
         1},
        {"made offline",
         {server},
         {server, line(2, 1, 30, "", 200)},
         {{1, 2, "update", false}, {2, 1, "change", true}},
         0},
        {"made offline at quantity 0",
         {server},
         {line(2, 0, 30, "", 200)},
         {{1, 2, "update", false}, {2, 0, "change", true}},
         0},
        {"made offline at a negative quantity",
         {server},
         {line(2, -1, 30, "", 200)},
         {{1, 2, "update", false}},
         0},
        {"offline line of a dish with an unstamped server line",
         {line(2, 1, 30, "", 0)},
         {line(2, 1, 30, "", 200)},
         {{2, 1, "update", false}},
         0},
        {"server has lines the copy lacks",
         {server, line(3, 1, 10, "", 300)},
         {},
         {{1, 2, "update", false}, {3, 1, "update", false}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Order o = orderWith(c.serverLines);
        const auto diagnostics = o.mergeFromCache(storedCopy(c.cachedLines), editAt(999));
        EXPECT_EQ(outcome(o), c.expected);
        EXPECT_EQ(diagnostics.size(), c.diagnostics);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        for (const auto& d : diagnostics) EXPECT_EQ(d.rfind("TS Error", 0), 0u) << d;
    }
}

TEST(MergeFromCache, AdoptedLineKeepsItsEditsAndPricesTheOrder) {
    const CartItem server = line(1, 2, 50, "", 100, "update");
    Order o = orderWith({server});
    o.updateTotal(ShopSetting{});
    o.mergeFromCache(storedCopy({edited(server, 3, 150, "extra spicy"), line(2, 1, 30, "", 200)}),
                     editAt(999));
    ASSERT_EQ(o.items.size(), 2u);
    EXPECT_EQ(o.items[0].note, "extra spicy");
    // The adopted line keeps its own stamp of 150 and does not take the merge time of 999.
    EXPECT_EQ(o.items[0].updateTS, 150);
    // The merge has to price the order again: the total set before it was 2 x 50 = 100, and the
    // merged lines give 180.
    EXPECT_DOUBLE_EQ(o.pricing.subTotal, 3 * 50 + 30);
}

TEST(MergeFromCache, NothingStoredChangesNothing) {
    const Order before = orderWith({line(1, 2, 50)});
    // Both a null value and an empty object count as nothing stored. Neither may be treated as an
    // unreadable order, although both lack a table.
    for (const Json& stored : {Json(), Json::object()}) {
        Order o = before;
        EXPECT_TRUE(o.mergeFromCache(stored, editAt(1)).empty());
        EXPECT_EQ(o.toJson(), before.toJson());
    }
}

TEST(MergeFromCache, UnreadableCopyIsRefusedWithoutChange) {
    const Order before = orderWith({line(1, 2, 50)});
    // A valid stored order apart from the missing table, so the refusal can only come from that.
    Json noTable = storedCopy({line(2, 1, 30, "", 200)});
    noTable.erase("table");
    for (const Json& stored : {noTable, Json::array({1, 2}), Json("text")}) {
        SCOPED_TRACE(stored.dump().substr(0, 40));
        Order o = before;
        EXPECT_THROW(o.mergeFromCache(stored, editAt(1)), Error);
        // The order must be untouched after the throw, so the stored copy has to be read
        // completely before the first line is changed.
        EXPECT_EQ(o.toJson(), before.toJson());
    }
}

}  // namespace
}  // namespace pos
