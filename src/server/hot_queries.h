#pragma once

// The statements a shop runs all day whose cost must follow what is open, or the page asked
// for, and never the shop's stored history (a busy restaurant stores 100,000 bills a year). Each
// is written for one index of the orders table, named here; the handlers run them from here and
// query_plan_test checks each plan on both engines with a year of bills stored, so a change of
// text or schema that loses its index fails there.
//
// Which index a plan takes also depends on the planner's statistics, which the database keeps
// up to date itself (Database::refreshStatistics).

namespace pos::server::sql {

// The open orders of an area's tables, for the floor plan and its status poll: (shop, area) ->
// (table id, comment of the table), oldest first. Through orders_active, which holds only open
// orders.
inline constexpr char kOpenOrdersOfArea[] =
    "SELECT o.table_id, COALESCE(json_extract(o.doc, '$.table.comment'), '') FROM shop_tables t "
    "JOIN orders o ON o.shop_id = t.shop_id AND o.table_id = t.id AND o.status = 0 "
    "WHERE t.shop_id = ? AND t.area_id = ? ORDER BY o.id";
inline constexpr char kOpenOrdersOfAreaPg[] =
    "SELECT o.table_id, COALESCE(CAST(o.doc AS jsonb) #>> '{table,comment}', '') FROM shop_tables t "
    "JOIN orders o ON o.shop_id = t.shop_id AND o.table_id = t.id AND o.status = 0 "
    "WHERE t.shop_id = ? AND t.area_id = ? ORDER BY o.id";

// A table's orders of one status, the newest 50 in id order: (shop, table, status) -> doc.
// Through orders_table, in its order (the id ends the index), so the 50 are read and no more.
inline constexpr char kTableOrders[] =
    "SELECT doc FROM (SELECT id, doc FROM orders WHERE shop_id = ? AND table_id = ? AND status = ? "
    "ORDER BY id DESC LIMIT 50) AS recent ORDER BY id";

// A page of the order history of a period, newest first: (shop, from, to, area or -1, the same,
// page size, offset) -> doc; and the period's count: (shop, from, to, area or -1, the same).
// Through orders_created in its order (creation time, then id), so a page reads its own rows
// and those before it, not the whole period sorted.
inline constexpr char kHistoryPage[] =
    "SELECT doc FROM orders WHERE shop_id = ? AND created BETWEEN ? AND ? AND (? < 0 OR area_id = ?) "
    "ORDER BY created DESC, id DESC LIMIT ? OFFSET ?";
inline constexpr char kHistoryCount[] =
    "SELECT COUNT(*) FROM orders WHERE shop_id = ? AND created BETWEEN ? AND ? AND (? < 0 OR area_id = ?)";

// The bills closed in a period (a day's sales report): (shop, from, to, area or -1, the same)
// -> doc, in id order. Through orders_closed, which holds only closed bills.
inline constexpr char kClosedBills[] =
    "SELECT doc FROM orders WHERE shop_id = ? AND status = 1 AND closed BETWEEN ? AND ? "
    "AND (? < 0 OR area_id = ?) ORDER BY id";

}  // namespace pos::server::sql
