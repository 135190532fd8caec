#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/cart_item.h"
#include "core/catalog.h"
#include "core/json_read.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

struct OrderPricing {
    double subTotal = 0;
    double total = 0;
    double subTotalBeforeVat = 0;  // derived, never written
    double vat = 0;
    double services_charge = 0;

    // subTotalBeforeVat follows the shop settings (defaults when ctx.shop is null).
    static OrderPricing fromJson(const Json& j, const ReadContext& ctx = {});
    Json toJson() const;
    static double beforeVat(double subTotal, const ShopSetting& s);

    bool operator==(const OrderPricing&) const = default;
};

struct OrderPayment {
    std::string method;
    std::int64_t deliveryMethod = 3;
    std::string name;
    std::string gateWay;
    bool keypadEnable = false;
    double recvAmount = 0;
    std::string closepay;  // "normal", or the reason of a close without payment

    static OrderPayment fromJson(const Json& j);
    Json toJson() const;  // method, recvAmount, closepay only

    bool operator==(const OrderPayment&) const = default;
};

struct Coupon {
    std::string name;
    std::string code;
    double value = 0;
    std::int64_t distype = 0;  // 0: fixed amount; otherwise percent

    static Coupon fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const Coupon&) const = default;
};

std::vector<Coupon> couponsFromJson(const Json& arr);

struct OrderLog {
    User staff;
    std::string note;
    std::int64_t timeStamp = 0;  // ms since the epoch
    // The device the entry was made on (its serial); written to JSON only when set, so older
    // readers see the same record.
    std::string device;

    static OrderLog fromJson(const Json& j);
    Json toJson() const;
};

// Delivery methods (order types).
enum DeliveryMethod : int { kDeliveryApp = 1, kTakeAway = 2, kDineIn = 3 };

// What a cart edit takes from the session: the wall clock (ms since the epoch), the user who
// acts (named in log entries) and the shop's settings (for the pricing block).
struct EditContext {
    std::int64_t now = 0;
    User staff;
    ShopSetting shop;
};

// Position in a list (decimal) to label, in display order, for the choice dialogs.
using OptionsMap = std::vector<std::pair<std::string, std::string>>;

struct Order {
    std::int64_t id = -1;
    std::string areaName;
    ShopTable table;
    std::vector<OrderLog> logs;
    std::vector<CartItem> items;
    OrderPricing pricing;
    std::int64_t delivery_method = kDineIn;
    Coupon coupon;
    std::vector<OrderPayment> payment;
    double change = 0;
    std::string notebill;
    std::string status = "close";  // "active" or "close"
    // The tax invoice number the server gave the bill when it was closed with payment: a
    // running number per POS and mode. Empty on open bills, unpaid closes and training slips
    // that carry none; written to JSON only when set, so older readers see the same record.
    std::string invoiceNo;

    static Order fromJson(const Json& j, const ReadContext& ctx = {});
    Json toJson() const;

    // A new active order: no lines or logs, zero pricing, dine in, and one empty payment.
    static Order init(std::int64_t id, const ShopTable& table, const std::string& areaName);
    // An independent copy through JSON, so it looks exactly as a stored copy would.
    static Order reNew(const Order& order, const ReadContext& ctx = {});
    static std::vector<Order> reNew(const std::vector<Order>& orders, const ReadContext& ctx = {});

    // Only the requested keys, in the requested order; unknown keys are skipped.
    Json toCustomJson(const std::vector<std::string>& keys) const;
    // What toCustomJson(keys) gives, taken from `doc`, the order's toJson(), so an order already
    // in JSON is not built again for each request.
    static Json customJsonOf(const Json& doc, const std::vector<std::string>& keys);
    // Copies the given keys' fields from `map` read as an order; other keys are ignored.
    void updateByKeys(const std::vector<std::string>& keys, const Json& map, const ReadContext& ctx = {});

    std::string toString() const;

    // "active" -> 0, "close" -> 1, anything else null.
    Json statusJson() const;

    // Cart operations. They change this order only; the caller saves its working copy after
    // each of them. Operations taking an index fail with pos::Error when it is out of range.

    // A line joins the other lines of its dish: it takes the place of the last of them.
    void addCartItem(CartItem line, const EditContext& ctx);
    // Logs "Delete Item id,name,Qtyqty,$amount" and removes the line.
    void removeCartItem(std::size_t index, std::int64_t qty, double amount, const EditContext& ctx);
    // A +1/-1 step from the cart list. A line brought back to what `reference` (the order as
    // opened or last saved) holds for it counts as saved again.
    void addSubtractQtyHandler(std::size_t index, bool isAdd, const Order& reference, const EditContext& ctx);
    // Takes one off the last line of a dish, removing the line at quantity 1.
    void removeLastItemFromId(std::int64_t itemId, const EditContext& ctx);
    // From the end, the line of that dish equal to `probe`; saved lines are passed over with
    // `skipSaved`. -1 when there is none.
    std::ptrdiff_t getLastSameItemIndexFromId(std::int64_t itemId, const CartItem& probe,
                                              bool skipSaved) const;
    std::int64_t getTotalQtyByItem(std::int64_t itemId) const;
    std::int64_t getTotalQty() const;
    void allItemIsEdit(std::int64_t now);
    // True while some line is not saved.
    bool isChange() const;
    void clearItems(const EditContext& ctx);
    void setOrderItemsUpdate(std::int64_t now);
    // A copy with equal lines merged, for receipts and the order detail.
    Order groupItems(const ReadContext& rctx = {}) const;
    // Appends a log entry; the next saved edit stores it.
    void addLogDeleteItem(const std::string& note, const User& staff, std::int64_t now);
    // Merges the stored working copy of this order (its JSON; null or {} when there is none)
    // into the order as read from the server: a line edited later on this device wins, a line
    // the server does not know is added back. Returns the diagnostics of lines that could not
    // be taken back ("TS Error ..."). Fails with pos::Error, changing nothing, when the stored
    // copy cannot be read as an order.
    std::vector<std::string> mergeFromCache(const Json& stored, const EditContext& ctx,
                                            const ReadContext& rctx = {});

    // Pricing (order_pricing.cpp).
    double getTotal() const;          // sum of the line totals
    double getDiscountTotal() const;  // the coupon-eligible part of it
    // The coupon discount: a fixed amount never takes more than the eligible amount, a
    // percentage stays within 0 to 100 %, so the displayed discount is the one subtracted.
    double getDiscountAmount() const;
    // Recomputes the pricing block from the lines, the coupon and the delivery method.
    void updateTotal(const ShopSetting& shop);

    // The order chooser's entries: position -> "id\t:\tcomment notebill ", highest id first.
    static OptionsMap toOptionsMap(const std::vector<Order>& orders);
};

struct OrderToJson {
    // Ids of the orders known to the server (id > 0) that are not excluded, in list order.
    static std::vector<std::int64_t> toIds(const std::vector<Order>& orders,
                                           const std::vector<std::int64_t>& exclude);
};

struct OrderPayments {
    // True while no payment method has been chosen (the placeholder "Empty").
    static bool containsMethod(const std::vector<OrderPayment>& payments);
};

std::vector<Order> ordersFromJson(const Json& arr, const ReadContext& ctx = {});

}  // namespace pos
