// The hot queries' plans (hot_queries.h) on a shop with its history stored: 20,000 closed bills
// and a few open ones, the statistics refreshed as the server refreshes them. Each plan must
// reach the orders through the index its query is written for and never read the whole table.
// Plans, not times: they hold on a loaded machine.

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "server/db.h"
#include "server/hot_queries.h"
#include "support/bulk_bills.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

class QueryPlanTest : public ServerTest {};

// The plan's lines. A prepared statement is cached by its text's address, so each text is kept
// for the whole program.
std::string plan(Connection& c, const std::string& sql, const std::vector<std::int64_t>& args) {
    static std::deque<std::string> texts;
    texts.push_back((c.dialect() == Dialect::sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + sql);
    auto s = c.prepare(texts.back().c_str());
    for (size_t i = 0; i < args.size(); ++i) s.bind(int(i) + 1, args[i]);
    std::string out;
    // SQLite answers (id, parent, notused, detail); PostgreSQL one line of text a row.
    while (s.step()) out += s.text(c.dialect() == Dialect::sqlite ? 3 : 0) + "\n";
    return out;
}

TEST_F(QueryPlanTest, HotQueriesReachTheOrdersThroughTheirIndex) {
    const std::string owner = token(kOwner);
    for (int t : {2, 3, 5}) createOrder(owner, newOrder(t, 1));
    const std::int64_t now = sqlInt("SELECT MAX(created) FROM orders");
    auto db = openDatabase(dbTarget(), false, 1);
    addClosedBills(*db, 1, 20'000, now);
    db->refreshStatistics();

    const bool pg = testingPostgres();
    const std::int64_t day = 86400, all = -1;
    struct Case {
        const char* name;
        std::string sql;
        std::vector<std::int64_t> args;
        std::vector<std::string> indexes;  // any of them fits
        bool inIndexOrder;                 // no sort of what the index found: a page reads its own rows
    };
    const std::vector<Case> cases = {
        {"status poll",
         pg ? sql::kOpenOrdersOfAreaPg : sql::kOpenOrdersOfArea,
         {1, 1},
         {"orders_active"},
         false},
        {"a table's open orders", sql::kTableOrders, {1, 3, 0}, {"orders_table", "orders_active"}, false},
        {"a table's closed bills", sql::kTableOrders, {1, 3, 1}, {"orders_table"}, false},
        {"history page",
         sql::kHistoryPage,
         {1, now - 30 * day, now, all, all, 20, 40},
         {"orders_created"},
         true},
        {"history page of an area",
         sql::kHistoryPage,
         {1, now - 30 * day, now, 2, 2, 20, 0},
         {"orders_created"},
         true},
        {"history count", sql::kHistoryCount, {1, now - 30 * day, now, all, all}, {"orders_created"}, false},
        {"a day's closed bills", sql::kClosedBills, {1, now - day, now, all, all}, {"orders_closed"}, false},
    };
    auto lease = db->read();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string p = plan(*lease, k.sql, k.args);
        EXPECT_TRUE(std::any_of(k.indexes.begin(), k.indexes.end(), [&](const std::string& i) {
            return p.find(i) != std::string::npos;
        })) << p;
        // The whole table read.
        for (const char* whole : {"SCAN o\n", "SCAN orders\n", "Seq Scan on orders"})
            EXPECT_EQ(p.find(whole), std::string::npos) << p;
        if (k.inIndexOrder) {
            for (const char* sort : {"TEMP B-TREE FOR ORDER BY", "Sort Key"})
                EXPECT_EQ(p.find(sort), std::string::npos) << p;
        }
    }
}

}  // namespace
}  // namespace pos::server::test
