/*
 * Checks how areas, feedback, items and categories become option maps and page cards, and how a
 * saved arrangement is applied to a list. Results are compared whole, so a changed space, tab or
 * price format fails. In the ordering test one ReorderIndex passes through load, sort and save,
 * since sorting also records positions for elements it did not know.
 */
#include <gtest/gtest.h>

#include "core/catalog_ops.h"

namespace pos {
namespace {

CategoryItem item(std::int64_t id, std::string name, double price, std::int64_t chkcoupon = 0) {
    CategoryItem i;
    i.id = id;
    i.categoryId = 4;
    i.name = std::move(name);
    i.imageUrl = "https://img.example/" + std::to_string(id) + ".jpg";
    i.price = price;
    i.chkcoupon = chkcoupon;
    return i;
}

TEST(CatalogOps, ChoiceDialogEntries) {
    // Keys are list positions, not area ids: the area with id 3 comes first and gets "0".
    EXPECT_EQ(AreaOptionMap::toOptionsMap({Area{3, "Hall"}, Area{1, "Garden"}}),
              (OptionsMap{{"0", "Hall"}, {"1", "Garden"}}));
    EXPECT_TRUE(AreaOptionMap::toOptionsMap({}).empty());
    // Feedback is keyed by its own text, so the second "cold" merges into the first.
    EXPECT_EQ(FeedbackToMap::toMap({{"cold"}, {"late"}, {"cold"}}),
              (OptionsMap{{"cold", "cold"}, {"late", "late"}}));

    CategoryItem coffee = item(1, "Latte", 55);
    coffee.options = {ItemOption{1, "Latte Hot", 55}, ItemOption{2, "Iced Latte", 1234.5},
                      ItemOption{3, "Frappe", 0}};
    // The item's name is cut out of each option's name and the spaces around it stay: "Iced Latte"
    // leaves "Iced ", hence two spaces before the tab.
    EXPECT_EQ(toOptionsMap(coffee, "฿"),
              (OptionsMap{{"0", "- Hot \t฿55.00"}, {"1", "-Iced  \t฿1,234.50"}, {"2", "-Frappe \t฿0.00"}}));
}

TEST(CatalogOps, MenuCards) {
    const std::vector<CategoryItem> items = {item(7, "Pad Thai", 120, 1), item(8, "Water", 0)};
    // A price of 0 becomes an empty text on a card, unlike the ฿0.00 of an option.
    EXPECT_EQ(ItemsToPageCard::toPageCard(items, "฿"),
              (std::vector<PageCard>{{7, 4, "Pad Thai", "Items", "https://img.example/7.jpg", "฿120.00", 1},
                                     {8, 4, "Water", "Items", "https://img.example/8.jpg", "", 0}}));
    const std::vector<Category> categories = {
        Category{5, "Noodles", "Dishes", ""},
        Category{6, "Drinks", "Products", "https://img.example/c6.png"}};
    // An empty image address is built from the host and the category id; one already set is kept.
    EXPECT_EQ(ItemsToPageCard::toPageCard(categories, "http://cdn.example"),
              (std::vector<PageCard>{{5, 5, "Noodles", "Dishes", "http://cdn.example/images/5.jpg", "", 0},
                                     {6, 6, "Drinks", "Products", "https://img.example/c6.png", "", 0}}));

    EXPECT_EQ(ItemsToPageCard::getElementById(items, 8)->name, "Water");
    EXPECT_FALSE(ItemsToPageCard::getElementById(items, 9).has_value());
}

// An element keeps the place it had when first seen; newcomers take their place in the list
// they arrived in.
TEST(CatalogOps, ReorderIndexKeepsFirstSeenPositions) {
    ReorderIndex index = ReorderIndex::load("CategoryOrder", R"({"category":{"30":0,"10":1}})");
    std::vector<Category> categories = {Category{10, "a", "Dishes", ""}, Category{20, "b", "Dishes", ""},
                                        Category{30, "c", "Dishes", ""}, Category{40, "d", "Dishes", ""}};
    sortByReorderIndex(index, "category", categories);
    std::vector<std::int64_t> order;
    for (const auto& c : categories) order.push_back(c.id);
    // 30 at 0, 10 at 1, 20 at 1 (its place in the list) after 10, 40 at 3.
    EXPECT_EQ(order, (std::vector<std::int64_t>{30, 10, 20, 40}));
    EXPECT_EQ(index.save(), R"({"category":{"30":0,"10":1,"20":1,"40":3}})");

    // A position that is not a number does not fail the load; item 1 ends up behind item 2, which
    // has a valid 0.
    ReorderIndex odd = ReorderIndex::load("ItemOrder", R"({"4":{"1":"first","2":0}})");
    std::vector<CategoryItem> items = {item(1, "x", 1), item(2, "y", 1)};
    sortByReorderIndex(odd, "4", items);
    EXPECT_EQ(items[0].id, 2);
    EXPECT_EQ(items[1].id, 1);
}

}  // namespace
}  // namespace pos
