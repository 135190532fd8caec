#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/option_group.h"
#include "core/shop.h"

namespace pos {

struct CategoryItem;

// Change-tracking words of a line.
inline constexpr const char* kLineCreate = "create";  // just built from the menu, not yet in a cart
inline constexpr const char* kLineChange = "change";  // added or edited since the last save
inline constexpr const char* kLineUpdate = "update";  // as saved on the server

// An option offered for a line; `status` is true when chosen.
struct CartOption {
    std::int64_t id = -1;
    std::string name;
    double price = 0;
    bool status = false;
    std::int64_t group = 0;  // position in the line's optionGroups; written only when not 0

    static CartOption fromJson(const Json& j);
    Json toJson() const;
    // id " Name:" name " Price:" price " Status:" status
    std::string toString() const;

    bool operator==(const CartOption&) const = default;
};

// One line of an order.
struct CartItem {
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::string name;
    std::string labelname;
    std::string desc;
    std::string imageUrl;
    double price = 0;
    std::int64_t qty = 0;
    std::string note;
    std::int64_t chkcoupon = 0;
    std::int64_t productType = 0;
    std::vector<CartOption> options;
    std::vector<OptionGroup> optionGroups;  // as the menu item has them; empty: one set
    std::string status = "update";  // "create", "change" or "update"
    bool isCache = false;           // in memory only
    std::int64_t kdsFinisted = 0;
    std::int64_t createTS = 0;  // ms since the epoch
    std::int64_t updateTS = 0;

    static CartItem fromJson(const Json& j, const ReadContext& ctx = {});
    Json toJson() const;
    std::string toString() const;

    // Unit price with the chosen options: single-choice lines (product type 1 or 2) with
    // options are priced by the chosen option alone.
    double getTotalPricePerEach() const;
    // Line total, written as "subTotal".
    double getTotalPrice() const { return getTotalPricePerEach() * double(qty); }
    // The part of the line total a coupon applies to.
    double getDiscountTotalPrice() const { return getTotalPricePerEach() * double(qty) * double(chkcoupon); }

    // Line operations. They only change the line: the caller saves the order's working copy
    // afterwards. `now` is the wall clock in ms since the epoch.

    // A new line for a menu item: quantity 1, status "create", every offered option unchosen.
    static CartItem fromCatItem(const CategoryItem& item, const std::string& note, std::int64_t now);
    // A copy with another quantity, note, status and creation time, as the difference lists
    // report lines; the kitchen has not finished it.
    CartItem reInit(std::int64_t newQty, const std::string& newNote, const std::string& newStatus,
                    std::int64_t newCreateTS, std::int64_t now) const;
    std::int64_t editQty(std::int64_t newQty, std::int64_t now);
    std::string editNote(const std::string& newNote, std::int64_t now);
    std::string editStatus(const std::string& newStatus, std::int64_t now);
    // Single-choice lines carry their price on the chosen option, so that option follows
    // (only the first set's: the other sets' options keep their own prices).
    void setPrice(double newPrice, std::int64_t now);
    // An option of a set of any number (product type 3, or a set marked multiple) is toggled;
    // one of a single-choice set is chosen alone in its set (`value` is ignored), and on product
    // types 1 and 2 a choice in the first set gives the line its price. Fails with pos::Error for
    // product types other than 1 to 3 or an index out of range; the line is then unchanged.
    void setOptionsStatus(std::size_t index, bool value, std::int64_t now);
    // Whether the set of option `index` takes any number of options.
    bool choosesMany(std::size_t index) const;
    // Every chosen option's name, in list order, with the line's name and the blanks and
    // dashes around it taken out; an option named like its dish adds nothing.
    std::vector<std::string> optionNames() const;
    // optionNames() joined by ", " on one line, for lists on screen; "" when none.
    std::string getOptionName() const;
    // Same dish, note, price and chosen options; quantity, status and times do not count.
    bool isEqual(const CartItem& other) const;
    // For two copies of one line (same id and createTS): 1 when this copy was edited later,
    // -1 when the other was, 0 when at the same time. Nothing for different lines.
    std::optional<int> compare(const CartItem& other) const;
    // The copy a read-back of this line's JSON gives (not cached, image address expanded).
    CartItem jsonCopy(const ReadContext& ctx = {}) const;

    bool operator==(const CartItem&) const = default;
};

// Operations on the options of one line.
struct CartOptionsToJson {
    // Sets the price of every chosen option.
    static void setSelPrice(std::vector<CartOption>& options, double price);
    // Chooses every option whose position, in decimal, is listed; the others stay as they are.
    static void setStatues(std::vector<CartOption>& options, const std::vector<std::string>& positions);
};

// Operations on a list of lines.
struct CartItemToJson {
    // JSON copies with equal lines merged into the first of them (quantities added).
    static std::vector<CartItem> groupCartItems(const std::vector<CartItem>& items,
                                                const ReadContext& ctx = {});
    // One entry per dish, in first-appearance order, for display. An entry takes the status of
    // a later unsaved line of its dish (stamped `now`).
    static std::vector<CartItem> groupCartItemsById(const std::vector<CartItem>& items, std::int64_t now,
                                                    const ReadContext& ctx = {});
    static std::vector<std::size_t> getCartItemsIndexById(const std::vector<CartItem>& items,
                                                          std::int64_t id);
    static std::vector<std::size_t> getCartItemsIndexByIdTS(const std::vector<CartItem>& items,
                                                            std::int64_t id, std::int64_t createTS);
    static void setAllStatus(std::vector<CartItem>& items);
    static void setAllCache(std::vector<CartItem>& items);
    // First position of a line equal to `item`, or -1.
    static std::ptrdiff_t contain(const std::vector<CartItem>& items, const CartItem& item);
    // Largest createTS, -1 for no lines; smallest createTS, 9999999999999 for no lines.
    static std::int64_t getMaxTimestampt(const std::vector<CartItem>& items);
    static std::int64_t getMinTimestampt(const std::vector<CartItem>& items);

    // What changed between the last saved lines and the current ones: a changed quantity as
    // its difference, a vanished line with its quantity negated, a new line as it is; old
    // lines first. The kitchen ticket shows every line when `printOrderTicket` is on, and
    // otherwise only product type 1 lines.
    static std::vector<CartItem> getDiffItems(const std::vector<CartItem>& current,
                                              const std::vector<CartItem>& previous, bool printOrderTicket,
                                              std::int64_t now, const ReadContext& ctx = {});
    // A difference as the kitchen is told it: what to cook (the lines that grew) and what to
    // stop cooking (the lines that shrank or went, with their quantity as a positive number).
    struct KitchenChange {
        std::vector<CartItem> cook, cancel;
    };
    static KitchenChange splitForKitchen(const std::vector<CartItem>& diff);
    // The same difference for the kitchen display: every line except product type 1.
    static std::vector<CartItem> getDiffFoodItems(const std::vector<CartItem>& current,
                                                  const std::vector<CartItem>& previous, std::int64_t now,
                                                  const ReadContext& ctx = {});
};

Json cartOptionsToJson(const std::vector<CartOption>& options);
Json cartItemsToJson(const std::vector<CartItem>& items);

}  // namespace pos
