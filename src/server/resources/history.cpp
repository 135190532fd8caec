/*
 * Answers look-backs at stored bills: a page of history, a single bill in the same page shape, and
 * a sales report for a period. Each handler checks the user's level and its arguments before it
 * opens a read connection. The page handlers splice stored documents into the answer as text,
 * while the report parses each bill and feeds it to a summarizer.
 */
#include "server/resources/history.h"
#include "server/hot_queries.h"

#include <algorithm>

#include "core/order.h"
#include "core/sales_summary.h"
#include "core/user.h"
#include "server/limits.h"
#include "server/resources/catalogue.h"

namespace pos::server {

namespace {

// Builds the page envelope around dataArray, which must already be valid JSON array text. With
// page 3, perPage 20, total 45 and count 5, "from" is 41, "to" is 45 and "last_page" is 3. An
// empty page has null for "from" and "to", and "last_page" is at least 1 even when total is 0.
std::string pageJson(const std::string& dataArray, std::int64_t page, std::int64_t perPage,
                     std::int64_t total, std::int64_t count) {
    Json j = Json::object();
    j["current_page"] = page;
    j["data"] = nullptr;
    const std::int64_t first = (page - 1) * perPage + 1;
    j["from"] = count ? Json(first) : Json(nullptr);
    j["last_page"] = std::max<std::int64_t>(1, (total + perPage - 1) / perPage);
    j["per_page"] = perPage;
    j["to"] = count ? Json(first + count - 1) : Json(nullptr);
    j["total"] = total;
    std::string text = jsonText(j);
    // "data" holds the stored documents as they are.
    const std::string slot = "\"data\":null";
    // The other values are numbers or null, so the slot text can match only the placeholder. It
    // relies on jsonText writing no space after the colon: if the slot were not found, replace
    // would throw.
    text.replace(text.find(slot), slot.size(), "\"data\":" + dataArray);
    return text;
}

}  // namespace

void History::historyPage(Ctx& c) {
    requireLevel(c, kCashier);
    const std::int64_t perPage = c.num(3);
    if (perPage < 1 || perPage > 100) throw ApiError(422, "the page size must be 1 to 100");
    const std::string& areaText = c.seg.at(4);
    // -1 stands for "all". Negative ids are refused below, so a client cannot send that value
    // itself.
    std::int64_t area = -1;
    if (areaText != "all" && (!jr::parseInteger(areaText, area) || area < 0))
        throw ApiError(422, "the area must be \"all\" or an area id");
    std::int64_t page = 1;
    if (c.req.has_param("page") &&
        (!jr::parseInteger(c.req.get_param_value("page"), page) || page < 1 || page > limits::kMaxPage))
        throw ApiError(422, "page must be a number from 1 to " + std::to_string(limits::kMaxPage));
    const std::int64_t from = c.num(6), to = c.num(7);
    auto conn = db.read();
    std::int64_t total = 0;
    {
        auto s = conn->prepare(sql::kHistoryCount);
        s.args(c.shopId, from, to, area, area);
        if (s.step()) total = s.i64(0);
    }
    auto s = conn->prepare(sql::kHistoryPage);
    // The offset skips the earlier pages: page 3 of 20 starts after 40 rows. A page past the end
    // is no error; it yields an empty array beside the real total.
    s.args(c.shopId, from, to, area, area, perPage, (page - 1) * perPage);
    std::string data = "[";
    std::int64_t count = 0;
    while (s.step()) {
        if (count++) data += ',';
        data += s.text(0);
    }
    c.raw(pageJson(data + "]", page, perPage, total, count));
}

// Wraps the bill as page 1 of 1. An unknown id, or one of another shop, gives an empty page with
// total 0 and not a 404.
void History::historyOrder(Ctx& c) {
    requireLevel(c, kCashier);
    auto conn = db.read();
    auto s = conn->prepare("SELECT doc FROM orders WHERE id = ? AND shop_id = ?");
    s.args(c.num(5), c.shopId);
    const bool found = s.step();
    c.raw(pageJson(found ? "[" + s.text(0) + "]" : "[]", 1, 1, found ? 1 : 0, found ? 1 : 0));
}

void History::report(Ctx& c) {
    requireLevel(c, kCashier);
    const std::string& areaText = c.seg.at(2);
    std::int64_t area = -1;
    if (areaText != "all" && (!jr::parseInteger(areaText, area) || area < 0))
        throw ApiError(422, "the area must be \"all\" or an area id");
    const std::int64_t from = c.num(5), to = c.num(6);
    auto conn = db.read();
    // The shop's own setting can demand more than the cashier level checked above, so it has to be
    // read before any bill is.
    const ShopSetting setting =
        ShopSetting::fromJson(shopDoc(*conn, c.shopId).value("setting", Json::object()));
    // report_lv is the least privileged level that may see the takings.
    if (c.me().level > setting.report_lv)
        throw ApiError(401, "this shop does not show reports at this level");

    // Names are collected first but used only when the result is made; the bills are summed
    // without them.
    ReportNames names;
    {
        auto s = conn->prepare("SELECT doc FROM payment_methods WHERE shop_id = ?");
        s.args(c.shopId);
        while (s.step()) {
            Json m = jr::parse(s.text(0));
            names.methods[m.value("method", "")] = m.value("name", "");
        }
    }
    {
        auto s = conn->prepare("SELECT id, name, position FROM categories WHERE shop_id = ?");
        s.args(c.shopId);
        while (s.step()) names.categories[s.i64(0)] = {s.text(1), s.i64(2)};
    }
    // One bill at a time: a long period's bills are never all in memory.
    SalesSummarizer sums(setting);
    auto s = conn->prepare(sql::kClosedBills);
    s.args(c.shopId, from, to, area, area);
    while (s.step()) sums.add(Order::fromJson(jr::parse(s.text(0))));
    c.json(sums.result(names).toJson());
}

}  // namespace pos::server
