/*
 * Adds up closed bills into a sales report and writes that report as JSON. SalesSummarizer::add
 * finds the payment that settled a bill and puts the bill either in the not-paid groups or in the
 * method groups, grand totals and items sold. The running sums stay unrounded in the summarizer;
 * result copies, sorts, names and rounds them without changing them, so more bills can be added
 * afterwards. summarize runs the whole sequence for a list already in memory.
 */
#include "core/sales_summary.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace pos {

namespace {

// Rounds to the nearest cent, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35.
double cents(double v) {
    return std::round(v * 100.0) / 100.0;
}

Json byMethodJson(const SalesSummary::ByMethod& m, bool withReason) {
    Json j = Json::object();
    if (withReason) j["closepay"] = m.closepay;
    j["method"] = m.method;
    j["methodName"] = m.methodName;
    j["price"] = m.price;
    j["totalItem"] = m.count;
    j["discount"] = m.discount;
    return j;
}

}  // namespace

// Walks backwards, so a real method followed by an "Empty" entry still yields the real one. With
// no usable method it falls back to the first payment, whose close reason add still reads. The
// pointer leads into o.payment and is good only while that list lives unchanged.
const OrderPayment* settlingPayment(const Order& o) {
    for (auto it = o.payment.rbegin(); it != o.payment.rend(); ++it)
        if (!it->method.empty() && it->method != "Empty") return &*it;
    return o.payment.empty() ? nullptr : &o.payment.front();
}

// Picks the payment as settlingPayment does but without its fallback: a bill with no usable method
// is not a sale, whatever its close reason.
bool isPaidClose(const Order& o) {
    if (o.status != "close") return false;
    for (auto it = o.payment.rbegin(); it != o.payment.rend(); ++it) {
        if (it->method.empty() || it->method == "Empty") continue;
        return it->closepay.empty() || it->closepay == "normal";
    }
    return false;
}

void SalesSummarizer::add(const Order& o) {
    const OrderPayment* pay = settlingPayment(o);
    const std::string method = pay ? pay->method : "";
    const double d = o.getDiscountAmount();
    auto count = [&](Sum& s, double price) {
        s.price += price;
        s.discount += d;
        s.count += 1;
    };
    // This branch must return before the totals below, or a bill closed without payment would also
    // enter the takings, VAT and items sold.
    if (pay && !pay->closepay.empty() && pay->closepay != "normal") {
        const double value = OrderPricing::beforeVat(o.pricing.subTotal - d, setting_);
        const auto key = std::make_pair(pay->closepay, method);
        auto it = std::find_if(notPaid_.begin(), notPaid_.end(), [&](auto& e) { return e.first == key; });
        // The iterator is taken anew from insert because growing the vector may invalidate earlier
        // ones.
        if (it == notPaid_.end()) it = notPaid_.insert(notPaid_.end(), {key, {}});
        count(it->second, value);
        return;
    }
    // A bill with no payment at all also lands here, grouped under an empty method.
    auto it = std::find_if(byMethod_.begin(), byMethod_.end(), [&](auto& e) { return e.first == method; });
    if (it == byMethod_.end()) it = byMethod_.insert(byMethod_.end(), {method, {}});
    count(it->second, o.pricing.total);
    vat_ += o.pricing.vat;
    service_ += o.pricing.services_charge;
    discount_ += d;
    total_ += o.pricing.total;
    orders_ += 1;
    for (const auto& line : o.items) {
        // Lines merge by category and name, not by unit price, so one dish sold at two prices
        // gives one entry with both amounts added.
        auto si = std::find_if(sold_.begin(), sold_.end(), [&](const Sold& e) {
            return e.categoryId == line.categoryId && e.name == line.name;
        });
        // sold_.size() is evaluated before the insertion, so the first entry gets firstSeen 0, the
        // next 1, and so on.
        if (si == sold_.end())
            si = sold_.insert(sold_.end(), {line.categoryId, line.name, 0, 0, sold_.size()});
        si->qty += line.qty;
        si->price += line.getTotalPrice();
    }
}

SalesSummary SalesSummarizer::result(const ReportNames& names) const {
    auto nameOf = [&](const std::string& method) {
        auto it = names.methods.find(method);
        return it != names.methods.end() && !it->second.empty() ? it->second : method;
    };
    auto catPos = [&](std::int64_t id) {
        // An unknown category gets the largest position and so sorts last; its id then breaks the
        // tie with other unknown ones.
        auto it = names.categories.find(id);
        return it == names.categories.end() ? INT64_MAX : it->second.position;
    };
    // A copy is sorted, since this method is const and sold_ must keep its first-met order for
    // later calls.
    std::vector<Sold> sold = sold_;
    std::stable_sort(sold.begin(), sold.end(), [&](const Sold& a, const Sold& b) {
        if (catPos(a.categoryId) != catPos(b.categoryId)) return catPos(a.categoryId) < catPos(b.categoryId);
        if (a.categoryId != b.categoryId) return a.categoryId < b.categoryId;
        return a.firstSeen < b.firstSeen;
    });

    SalesSummary r;
    for (const auto& [method, sum] : byMethod_)
        r.summary.push_back({"", method, nameOf(method), cents(sum.price), sum.count, cents(sum.discount)});
    for (const auto& [key, sum] : notPaid_)
        r.notPaid.push_back(
            {key.first, key.second, nameOf(key.second), cents(sum.price), sum.count, cents(sum.discount)});
    for (const auto& e : sold) {
        auto cat = names.categories.find(e.categoryId);
        r.itemsSold.push_back(
            {e.name, e.qty, cat == names.categories.end() ? "" : cat->second.name, cents(e.price)});
    }
    // Rounding the finished sum matters: three VAT amounts of 0.333 give 0.999 and show as 1.00,
    // while rounding each first would give 0.99.
    r.totalVat = cents(vat_);
    r.totalServiceCharge = cents(service_);
    r.discount = cents(discount_);
    r.total = cents(total_);
    r.orderItem = orders_;
    return r;
}

Json SalesSummary::toJson() const {
    Json j = Json::object();
    // Created before the loop so that an empty list is written as [] rather than null; the same
    // holds for the two lists below.
    j["summary"] = Json::array();
    for (const auto& m : summary) j["summary"].push_back(byMethodJson(m, false));
    j["notPaid"] = Json::array();
    for (const auto& m : notPaid) j["notPaid"].push_back(byMethodJson(m, true));
    j["itemsSold"] = Json::array();
    for (const auto& e : itemsSold)
        j["itemsSold"].push_back(
            {{"name", e.name}, {"qty", e.qty}, {"categoryName", e.categoryName}, {"price", e.price}});
    j["totalVat"] = totalVat;
    j["totalServiceCharge"] = totalServiceCharge;
    j["discount"] = discount;
    j["total"] = total;
    j["orderItem"] = orderItem;
    return j;
}

SalesSummary summarize(const std::vector<Order>& orders, const ReportNames& names,
                       const ShopSetting& setting) {
    SalesSummarizer s(setting);
    for (const auto& o : orders) s.add(o);
    return s.result(names);
}

}  // namespace pos
