#include "server/resources/history.h"

#include <algorithm>
#include <map>

#include "core/order.h"
#include "core/user.h"
#include "server/limits.h"
#include "server/resources/catalogue.h"

namespace pos::server {

namespace {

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
    text.replace(text.find(slot), slot.size(), "\"data\":" + dataArray);
    return text;
}

// The payment that settled the bill: the last one with a method, else the first.
const OrderPayment* settling(const Order& o) {
    for (auto it = o.payment.rbegin(); it != o.payment.rend(); ++it)
        if (!it->method.empty() && it->method != "Empty") return &*it;
    return o.payment.empty() ? nullptr : &o.payment.front();
}

}  // namespace

void History::historyPage(Ctx& c) {
    requireLevel(c, kCashier);
    const std::int64_t perPage = c.num(3);
    if (perPage < 1 || perPage > 100) throw ApiError(422, "the page size must be 1 to 100");
    const std::string& areaText = c.seg.at(4);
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
        auto s = conn->prepare(
            "SELECT COUNT(*) FROM orders WHERE shop_id = ? AND created BETWEEN ? AND ? AND (? < 0 OR area_id "
            "= ?)");
        s.args(c.shopId, from, to, area, area);
        if (s.step()) total = s.i64(0);
    }
    auto s = conn->prepare(
        "SELECT doc FROM orders WHERE shop_id = ? AND created BETWEEN ? AND ? AND (? < 0 OR area_id = ?) "
        "ORDER BY id DESC LIMIT ? OFFSET ?");
    s.args(c.shopId, from, to, area, area, perPage, (page - 1) * perPage);
    std::string data = "[";
    std::int64_t count = 0;
    while (s.step()) {
        if (count++) data += ',';
        data += s.text(0);
    }
    c.raw(pageJson(data + "]", page, perPage, total, count));
}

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
    const ShopSetting setting =
        ShopSetting::fromJson(shopDoc(*conn, c.shopId).value("setting", Json::object()));
    // report_lv is the least privileged level that may see the takings.
    if (c.me().level > setting.report_lv)
        throw ApiError(401, "this shop does not show reports at this level");

    std::map<std::string, std::string> methodNames;
    {
        auto s = conn->prepare("SELECT doc FROM payment_methods WHERE shop_id = ?");
        s.args(c.shopId);
        while (s.step()) {
            Json m = jr::parse(s.text(0));
            methodNames[m.value("method", "")] = m.value("name", "");
        }
    }
    struct CategoryInfo {
        std::string name;
        std::int64_t position;
    };
    std::map<std::int64_t, CategoryInfo> categories;
    {
        auto s = conn->prepare("SELECT id, name, position FROM categories WHERE shop_id = ?");
        s.args(c.shopId);
        while (s.step()) categories[s.i64(0)] = {s.text(1), s.i64(2)};
    }

    struct Sum {
        double price = 0, discount = 0;
        std::int64_t count = 0;
    };
    struct Sold {
        std::int64_t categoryId;
        std::string name;
        std::int64_t qty = 0;
        double price = 0;
        size_t firstSeen;
    };
    std::vector<std::pair<std::string, Sum>> byMethod;                         // in first-seen order
    std::vector<std::pair<std::pair<std::string, std::string>, Sum>> notPaid;  // (closepay, method)
    std::vector<Sold> sold;
    double vat = 0, service = 0, discount = 0, total = 0;
    std::int64_t orders = 0;

    auto s = conn->prepare(
        "SELECT doc FROM orders WHERE shop_id = ? AND status = 1 AND closed BETWEEN ? AND ? "
        "AND (? < 0 OR area_id = ?) ORDER BY id");
    s.args(c.shopId, from, to, area, area);
    while (s.step()) {
        const Order o = Order::fromJson(jr::parse(s.text(0)));
        const OrderPayment* pay = settling(o);
        const std::string method = pay ? pay->method : "";
        // The discount as the till took it off the bill (never above the eligible amount, a
        // percentage within 0-100), not the coupon's face value.
        const double d = o.getDiscountAmount();
        if (pay && !pay->closepay.empty() && pay->closepay != "normal") {
            // Closed without payment: the food's value, without VAT and service charge.
            const double afterDiscount = o.pricing.subTotal - d;
            const double value = OrderPricing::beforeVat(afterDiscount, setting);
            auto key = std::make_pair(pay->closepay, method);
            auto it = std::find_if(notPaid.begin(), notPaid.end(), [&](auto& e) { return e.first == key; });
            if (it == notPaid.end()) it = notPaid.insert(notPaid.end(), {key, {}});
            it->second.price += value;
            it->second.discount += d;
            it->second.count += 1;
            continue;
        }
        auto it = std::find_if(byMethod.begin(), byMethod.end(), [&](auto& e) { return e.first == method; });
        if (it == byMethod.end()) it = byMethod.insert(byMethod.end(), {method, {}});
        it->second.price += o.pricing.total;
        it->second.discount += d;
        it->second.count += 1;
        vat += o.pricing.vat;
        service += o.pricing.services_charge;
        discount += d;
        total += o.pricing.total;
        orders += 1;
        for (const auto& line : o.items) {
            auto si = std::find_if(sold.begin(), sold.end(), [&](const Sold& e) {
                return e.categoryId == line.categoryId && e.name == line.name;
            });
            if (si == sold.end())
                si = sold.insert(sold.end(), {line.categoryId, line.name, 0, 0, sold.size()});
            si->qty += line.qty;
            si->price += line.getTotalPrice();
        }
    }
    auto nameOf = [&](const std::string& method) {
        auto it = methodNames.find(method);
        return it != methodNames.end() && !it->second.empty() ? it->second : method;
    };
    auto catPos = [&](std::int64_t id) {
        auto it = categories.find(id);
        return it == categories.end() ? INT64_MAX : it->second.position;
    };
    std::stable_sort(sold.begin(), sold.end(), [&](const Sold& a, const Sold& b) {
        if (catPos(a.categoryId) != catPos(b.categoryId)) return catPos(a.categoryId) < catPos(b.categoryId);
        if (a.categoryId != b.categoryId) return a.categoryId < b.categoryId;
        return a.firstSeen < b.firstSeen;
    });

    Json j = Json::object();
    j["summary"] = Json::array();
    for (const auto& [method, sum] : byMethod)
        j["summary"].push_back({{"method", method},
                                {"methodName", nameOf(method)},
                                {"price", cents(sum.price)},
                                {"totalItem", sum.count},
                                {"discount", cents(sum.discount)}});
    j["notPaid"] = Json::array();
    for (const auto& [key, sum] : notPaid)
        j["notPaid"].push_back({{"closepay", key.first},
                                {"method", key.second},
                                {"methodName", nameOf(key.second)},
                                {"price", cents(sum.price)},
                                {"totalItem", sum.count},
                                {"discount", cents(sum.discount)}});
    j["itemsSold"] = Json::array();
    for (const auto& e : sold) {
        auto cat = categories.find(e.categoryId);
        j["itemsSold"].push_back({{"name", e.name},
                                  {"qty", e.qty},
                                  {"categoryName", cat == categories.end() ? "" : cat->second.name},
                                  {"price", cents(e.price)}});
    }
    j["totalVat"] = cents(vat);
    j["totalServiceCharge"] = cents(service);
    j["discount"] = cents(discount);
    j["total"] = cents(total);
    j["orderItem"] = orders;
    c.json(j);
}

}  // namespace pos::server
