#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json_read.h"
#include "core/option_group.h"
#include "core/shop.h"

namespace pos {

struct Area {
    std::int64_t id = 0;
    std::string name;

    static Area fromJson(const Json& j);
    Json toJson() const;
};

struct ShopTable {
    std::int64_t id = 0;
    std::int64_t areaId = 0;
    std::string name;
    std::int64_t status = 0;  // 1: occupied
    std::string comment;
    double x = 0, y = 0, h = 0, w = 0;  // read, never written

    static ShopTable fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const ShopTable&) const = default;
};

struct Category {
    std::int64_t id = 0;
    std::string name;
    std::string type;  // "Dishes" or "Products"
    std::string imageUrl;

    static Category fromJson(const Json& j);
    Json toJson() const;
};

struct ItemOption {
    std::int64_t id = 0;
    std::string name;
    double price = 0;
    std::int64_t group = 0;  // position in the item's optionGroups; written only when not 0

    static ItemOption fromJson(const Json& j);
    Json toJson() const;
};

struct CategoryItem {
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::string name;
    std::string labelname;
    std::string desc;
    std::string imageUrl;
    double price = 0;
    std::int64_t chkcoupon = 0;
    std::int64_t productType = 0;
    std::vector<ItemOption> options;
    std::vector<OptionGroup> optionGroups;  // empty: one set, chosen as the product type says
    // Seconds since the epoch until which the shop marked the item sold out (0: on sale).
    std::int64_t soldOutUntil = 0;

    bool soldOut(std::int64_t nowSeconds) const { return soldOutUntil > nowSeconds; }

    static CategoryItem fromJson(const Json& j, const ReadContext& ctx = {});
    Json toJson() const;
};

struct FeedBackReason {
    std::string reason;

    static FeedBackReason fromJson(const Json& j);
    Json toJson() const;
};

// The user's order of menu groups: group name -> element id (text) -> position.
struct ReorderIndex {
    std::string key;  // preference key: "CategoryOrder" or "ItemOrder"
    Json data = Json::object();

    // From the stored text; an empty object when missing or unreadable.
    static ReorderIndex load(std::string key, const std::optional<std::string>& stored);
    // Records the position of every element not yet in the group (creating the group).
    void updatedata(const std::string& group, const std::vector<std::int64_t>& elementIds);
    // The recorded position of an element, if any.
    std::optional<std::int64_t> position(const std::string& group, std::int64_t elementId) const;
    // The text to store under `key`.
    std::string save() const { return data.dump(); }
};

}  // namespace pos
