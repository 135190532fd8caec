// The shop, its catalogue and its users as read from the server and the local store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/shop.h"
#include "core/user.h"

#include "support/json_helpers.h"

namespace pos {
namespace {

using test::J;
using test::keysOf;

// In this raw string the \n in the address is a JSON escape, which the parser turns into a line
// break.
const char* kShop = R"({"id":7,"name":"Baan Thai","description":"Family kitchen","address":"1 Soi 2\nBangkok",
    "phone":"02-123","taxId":"0105551234567","currency":"THB","logo":"logo.png","urlSocial":"https://line.me/x",
    "dashboard_posqr_code":"M123","setting":{"vat":7,"report_lv":1}})";

// currencySymbol is worked out from the currency on reading and is missing from the keys written.
// Reading the written form again must give the same record, or a shop kept in the local store
// would change with each save.
TEST(ShopRecord, ReadsAndKeepsItsTaxIdThroughAWrite) {
    const Shop s = Shop::read(J(kShop));
    EXPECT_EQ(s.id, 7);
    EXPECT_EQ(s.taxId, "0105551234567");
    EXPECT_EQ(s.currencySymbol, "\u0E3F");
    EXPECT_EQ(s.setting.report_lv, 1);
    const Json j = s.toJson();
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"id", "name", "description", "address", "phone", "taxId", "currency",
                                        "logo", "urlSocial", "dashboard_posqr_code", "setting"}));
    const Shop back = Shop::read(j);
    EXPECT_EQ(back.taxId, "0105551234567");
    EXPECT_EQ(back.toJson(), j);
}

// "taxId" wins over "taxid" wherever it stands in the object. A null counts as absent and lets the
// other key through, but an empty text counts as present and is kept.
TEST(ShopRecord, TaxIdKeys) {
    struct Case {
        const char* keys;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {R"("taxId":"A")", "A"},
        {R"("taxid":"B")", "B"},
        {R"("taxId":"A","taxid":"B")", "A"},
        {R"("taxid":"B","taxId":"A")", "A"},
        {R"("taxId":null,"taxid":"B")", "B"},
        {R"("taxId":"","taxid":"B")", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The comma is added only when there are keys to follow it, since a trailing comma would
        // not be valid JSON.
        const std::string text =
            std::string(R"({"id":1,"setting":{})") + (*c.keys ? std::string(",") + c.keys : "") + "}";
        EXPECT_EQ(Shop::read(J(text)).taxId, c.expected);
    }
    // A number here does not fall back to "taxid" or to an empty text: it turns the whole shop
    // into the placeholder.
    EXPECT_TRUE(Shop::fromJson(J(R"({"id":1,"setting":{},"taxId":5})"))
                    .isPlaceholder());  // present key of the wrong kind
}

// Only the exact code "THB" has a symbol; the match is case-sensitive and other codes give an
// empty text.
TEST(ShopRecord, CurrencySymbol) {
    for (const auto& [currency, symbol] : std::vector<std::pair<std::string, std::string>>{
             {"THB", "\u0E3F"}, {"USD", ""}, {"thb", ""}, {"", ""}}) {
        SCOPED_TRACE(currency);
        const Shop s = Shop::read(J(R"({"id":1,"setting":{},"currency":")" + currency + R"("})"));
        EXPECT_EQ(s.currencySymbol, symbol);
        EXPECT_FALSE(s.toJson().contains("currencySymbol"));
    }
}

// The same bad input has two outcomes: read() throws, while fromJson() returns a fixed placeholder
// and puts the cause into why. No half-read shop comes back, even if just one field is wrong.
TEST(ShopRecord, AnythingUnreadableGivesThePlaceholder) {
    // id and setting are required. The id must be an integer in the JSON, so "7" and 7.0 both
    // fail, and a bad value inside setting fails the shop around it.
    const std::vector<std::string> bad = {
        R"({"setting":{}})",
        R"({"id":"7","setting":{}})",
        R"({"id":7.0,"setting":{}})",
        R"({"id":7})",
        R"({"id":7,"setting":null})",
        R"({"id":7,"setting":[]})",
        R"({"id":7,"setting":{"vat_exclude":"1"}})",
        R"({"id":7,"setting":{},"name":1})",
        R"({"id":7,"setting":{},"currency":false})",
        R"([])",
        R"("shop")",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        std::string why;
        const Shop s = Shop::fromJson(J(text), &why);
        EXPECT_FALSE(why.empty());
        EXPECT_THROW(Shop::read(J(text)), Error);
        // An id of -1 tells the placeholder apart from the shop with id 7 in the input.
        EXPECT_EQ(s.id, -1);
        EXPECT_EQ(s.name, "name");
        EXPECT_EQ(s.description, "desc");
        EXPECT_EQ(s.address, "addr");
        EXPECT_EQ(s.phone, "phone");
        EXPECT_EQ(s.taxId, "taxid");
        EXPECT_EQ(s.currency, "currency");
        EXPECT_EQ(s.currencySymbol, "currencySymbol");
        EXPECT_EQ(s.logo, "logo");
        EXPECT_EQ(s.urlSocial, "urlSocial");
        EXPECT_EQ(s.dashboard_posqr_code, "");
        // The placeholder's report level is 0, not the 2 that a readable setting without the key
        // would get.
        EXPECT_EQ(s.setting.report_lv, 0);
        EXPECT_EQ(s.setting.vat, 7);
        EXPECT_EQ(s.setting.services_charge, 10);
        EXPECT_EQ(s.setting.can_dinein, 1);
    }
    // A fresh string, because why must still be empty after a successful read.
    std::string why;
    EXPECT_EQ(Shop::fromJson(J(kShop), &why).id, 7);
    EXPECT_TRUE(why.empty());
}

// The fields differ in strictness. vat and services_charge also accept numbers written as text,
// while the flags and report_lv take JSON integers only, and static_qr_data refuses a number.
TEST(ShopSettingRecord, DefaultsKindsAndOrder) {
    const ShopSetting d = ShopSetting::read(J("{}"));
    EXPECT_EQ(d.can_pickup, 1);
    EXPECT_EQ(d.can_deliver, 1);
    EXPECT_EQ(d.can_dinein, 1);
    EXPECT_EQ(d.vat_exclude, 0);
    EXPECT_EQ(d.vat, 7);
    EXPECT_EQ(d.services_charge_enable, 0);
    EXPECT_EQ(d.services_charge, 10);
    EXPECT_EQ(d.report_lv, 2);  // a missing key, against 0 in the placeholder
    EXPECT_EQ(d.force_cash_shift, 0);
    EXPECT_EQ(ShopSetting::placeholder().report_lv, 0);

    EXPECT_EQ(ShopSetting::read(J(R"({"vat":"7.5","services_charge":"abc"})")).vat, 7.5);
    // Text that is no number gives 0 and not the default of 10; the default is for a missing key.
    // A null, as for vat below, is treated like a missing key.
    EXPECT_EQ(ShopSetting::read(J(R"({"services_charge":"abc"})")).services_charge, 0);
    EXPECT_EQ(ShopSetting::read(J(R"({"vat":null})")).vat, 7);

    for (const auto& text : {R"({"can_pickup":"1"})", R"({"force_cash_shift":true})",
                             R"({"static_qr_data":1})", R"({"report_lv":2.0})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ShopSetting::read(J(text)), Error);
        std::string why;
        // A level of 0 proves that the placeholder came back, since three of these inputs have no
        // report_lv and would otherwise give 2.
        EXPECT_EQ(ShopSetting::fromJson(J(text), &why).report_lv, 0);
        EXPECT_FALSE(why.empty());
    }
    const Json j = ShopSetting{}.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"can_pickup", "can_deliver", "can_dinein", "vat_exclude",
                                                   "vat", "services_charge_enable", "services_charge",
                                                   "manager_override", "remember_only_username",
                                                   "static_qr_data", "report_lv", "force_cash_shift"}));
    // The rate is written as a floating-point number even when it is whole, so 7 goes out as 7.0.
    EXPECT_TRUE(j["vat"].is_number_float());
}

// x, y, w and h accept numbers or numeric text, and unreadable text such as "tall" becomes 0. They
// are left out of toJson(), so a table that is written and read back loses its position.
TEST(ShopTableRecord, PositionIsReadButNotWritten) {
    const ShopTable t = ShopTable::fromJson(J(R"({"id":3,"areaId":null,"name":"A3","status":1,"comment":"vip",
            "x":"12.5","y":7,"h":"tall","w":2.5})"));
    EXPECT_EQ(t.areaId, 0);
    EXPECT_EQ(t.x, 12.5);
    EXPECT_EQ(t.y, 7);
    EXPECT_EQ(t.h, 0);
    EXPECT_EQ(t.w, 2.5);
    EXPECT_EQ(t.toJson().dump(), R"({"id":3,"areaId":0,"name":"A3","status":1,"comment":"vip"})");
    // The leniency ends with the position: "2" is refused as an areaId, although "12.5" is fine as
    // x.
    for (const auto& text : {R"({"status":"1"})", R"({"areaId":"2"})", R"({"comment":0})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ShopTable::fromJson(J(text)), Error);
    }
}

TEST(CatalogRecords, AreaCategoryAndReason) {
    EXPECT_EQ(Area::fromJson(J(R"({"id":2,"name":"Garden"})")).name, "Garden");
    // A missing id reads as 0, but an id of the wrong kind throws.
    EXPECT_EQ(Area::fromJson(J("{}")).id, 0);
    EXPECT_THROW(Area::fromJson(J(R"({"id":"2"})")), Error);

    const Category c = Category::fromJson(J(R"({"id":4,"name":"Curry","type":"Dishes","imageUrl":""})"));
    EXPECT_EQ(c.type, "Dishes");
    EXPECT_EQ(c.imageUrl, "");
    EXPECT_EQ(c.toJson().dump(), R"({"id":4,"name":"Curry","type":"Dishes","imageUrl":""})");
    EXPECT_THROW(Category::fromJson(J(R"({"type":1})")), Error);

    EXPECT_EQ(FeedBackReason::fromJson(J(R"({"reason":"Customer left"})")).reason, "Customer left");
    // The reason has no default, unlike the name and id of an area.
    EXPECT_THROW(FeedBackReason::fromJson(J("{}")), Error);
    EXPECT_THROW(FeedBackReason::fromJson(J(R"({"reason":3})")), Error);
}

// price and options must be present and of the right kind, and so must the id, name and price of
// each option. One bad option rejects the whole item.
TEST(CatalogRecords, CategoryItemRequiresPriceAndOptions) {
    const std::string base = "http://u/";
    const CategoryItem item = CategoryItem::fromJson(
        J(R"({"id":11,"categoryId":4,"name":"Green curry","imageUrl":"gc","price":80,"chkcoupon":1,
            "productType":2,"options":[{"id":1,"name":"Green curry chicken","price":0},
            {"id":2,"name":"Green curry beef","price":20.5}]})"),
        ReadContext{base, nullptr});
    // The short name "gc" is completed with the base address in front and "_large.jpg" behind.
    EXPECT_EQ(item.imageUrl, "http://u/gc_large.jpg");
    EXPECT_EQ(item.price, 80.0);
    ASSERT_EQ(item.options.size(), 2u);
    EXPECT_EQ(item.options[1].price, 20.5);
    EXPECT_EQ(item.options[1].toJson().dump(), R"({"id":2,"name":"Green curry beef","price":20.5})");
    // Reading a written item again must change nothing, so an imageUrl that was completed once may
    // not get the base and the suffix a second time.
    EXPECT_EQ(CategoryItem::fromJson(item.toJson(), ReadContext{base, nullptr}).toJson(), item.toJson());

    const std::vector<std::string> bad = {
        R"({"options":[]})",
        R"({"price":"80","options":[]})",
        R"({"price":80})",
        R"({"price":80,"options":null})",
        R"({"price":80,"options":{}})",
        R"({"price":80,"options":[{"id":1,"name":"x"}]})",
        R"({"price":80,"options":[{"id":1,"price":1}]})",
        R"({"price":80,"options":[{"name":"x","price":1}]})",
        R"({"price":80,"options":[{"id":1.0,"name":"x","price":1}]})",
        R"({"price":80,"options":["x"]})",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CategoryItem::fromJson(J(text)), Error);
    }
    // Zero and an empty list are valid values; only their absence is an error.
    EXPECT_TRUE(CategoryItem::fromJson(J(R"({"price":0,"options":[]})")).options.empty());
}

// An item with several option sets says which set each option is in; an item of one set
// keeps the form it always had.
TEST(CatalogRecords, OptionGroupsAreAddedKeysOnlyWhereThereAreGroups) {
    // group is a zero-based position in optionGroups: egg has 1 and belongs to "add-ons". Chicken
    // and shrimp carry no group and so fall into 0, "protein".
    const char* grouped = R"({"id":5,"categoryId":1,"name":"Krapao","labelname":"","desc":"","imageUrl":"https://img.example/k.jpg",)"
                          R"("price":60,"chkcoupon":1,"productType":2,"options":[)"
                          R"({"id":1,"name":"chicken","price":60},{"id":2,"name":"shrimp","price":80},)"
                          R"({"id":3,"name":"egg","price":10,"group":1}],)"
                          R"("optionGroups":[{"name":"protein","multiple":0},{"name":"add-ons","multiple":1}]})";
    const CategoryItem item = CategoryItem::fromJson(J(grouped));
    ASSERT_EQ(item.optionGroups.size(), 2u);
    EXPECT_EQ(item.optionGroups[0], (OptionGroup{"protein", false}));
    EXPECT_EQ(item.optionGroups[1], (OptionGroup{"add-ons", true}));
    EXPECT_EQ(item.options[0].group, 0);
    EXPECT_EQ(item.options[2].group, 1);
    // This also shows that group 0 is not written: the input has the key only on egg, and an added
    // "group":0 would make the two differ.
    EXPECT_EQ(item.toJson(), J(grouped));

    const char* plain = R"({"id":5,"categoryId":1,"name":"Tea","labelname":"","desc":"","imageUrl":"https://img.example/t.jpg",)"
                        R"("price":30,"chkcoupon":0,"productType":3,"options":[{"id":1,"name":"milk","price":5}]})";
    // With no groups, neither "optionGroups" nor "group" may appear in the output.
    EXPECT_EQ(CategoryItem::fromJson(J(plain)).toJson(), J(plain));

    const std::vector<std::string> bad = {
        R"({"price":1,"options":[],"optionGroups":{}})",
        R"({"price":1,"options":[],"optionGroups":["x"]})",
        R"({"price":1,"options":[],"optionGroups":[{"name":1}]})",
        R"({"price":1,"options":[{"id":1,"name":"x","price":1,"group":"1"}]})",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CategoryItem::fromJson(J(text)), Error);
    }
}

// Loading never fails on these inputs: nothing stored, empty text, broken JSON and JSON that is
// not an object all give an empty index that saves as "{}".
TEST(ReorderIndexRecord, LoadUpdateAndSave) {
    for (const auto& stored :
         std::vector<std::optional<std::string>>{std::nullopt, "", "not json", "[1,2]", "7"}) {
        SCOPED_TRACE(stored.value_or("(none)"));
        const ReorderIndex r = ReorderIndex::load("ItemOrder", stored);
        EXPECT_EQ(r.key, "ItemOrder");
        EXPECT_EQ(r.save(), "{}");
    }
    ReorderIndex r = ReorderIndex::load("CategoryOrder", R"({"category":{"5":0}})");
    // An id that is not yet recorded gets its place in the list passed in: 3 gets 0 and 9 gets 2.
    // Since 5 keeps its old 0 instead of taking 1, two ids can share a position, and callers may
    // not rely on positions being unique.
    r.updatedata("category", {3, 5, 9});
    EXPECT_EQ(r.position("category", 5), 0);  // already recorded: kept
    EXPECT_EQ(r.position("category", 3), 0);
    EXPECT_EQ(r.position("category", 9), 2);
    // Nothing is returned for an unknown id or an unknown group, which keeps "not recorded" apart
    // from position 0.
    EXPECT_EQ(r.position("category", 4), std::nullopt);
    EXPECT_EQ(r.position("other", 3), std::nullopt);
    r.updatedata("12", {1});
    // Ids are saved in the order they were added, not sorted: 5 was there first, then came 3 and
    // 9.
    EXPECT_EQ(r.save(), R"({"category":{"5":0,"3":0,"9":2},"12":{"1":0}})");
    EXPECT_EQ(ReorderIndex::load("CategoryOrder", r.save()).data, r.data);
}

// "manage" is the one spelling that is rewritten, to "manager". An unknown role keeps its text but
// gets level 3, the same as staff, and so does "Owner", because the match is case-sensitive.
TEST(UserRecord, RolesAndLevels) {
    struct Case {
        const char* role;
        const char* kept;
        int level;
    };
    const std::vector<Case> cases = {
        {"owner", "owner", 0},     {"manager", "manager", 1}, {"manage", "manager", 1},
        {"cashier", "cashier", 2}, {"staff", "staff", 3},     {"kds", "kds", 4},
        {"chef", "chef", 3},       {"Owner", "Owner", 3},     {"", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        const User u = User::fromJson(J(std::string(R"({"role":")") + c.role + "\"}"));
        EXPECT_EQ(u.role, c.kept);
        EXPECT_EQ(u.level, c.level);
    }
    // A user without a role also ends at level 3 and not at 0, which is the owner's level.
    EXPECT_EQ(User::fromJson(J("{}")).level, 3);
    EXPECT_EQ(userStatusMap().at(0), "Offline");
    EXPECT_EQ(userStatusMap().at(1), "Online");
    EXPECT_EQ(userLevel().size(), 5u);
}

// A value is turned into text and then read as a whole number, so 12 and "12" agree. Whatever does
// not read as one gives 0 instead of an error. 18446744073709551615 is too large for a signed
// 64-bit id and also gives 0; a plain cast would make it -1.
TEST(UserRecord, IdsAreReadThroughTheirText) {
    struct Case {
        const char* value;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"12", 12},
        {R"("12")", 12},
        {R"("abc")", 0},
        {"12.0", 0},
        {"true", 0},
        {"null", 0},
        {"-4", -4},
        {R"("")", 0},
        {"[3]", 0},
        {"18446744073709551615", 0},
        {R"("99999999999999999999")", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = c.value;
        // The value goes in as raw JSON, quotes included, and into three fields at once, as id,
        // shopId and status follow the same rule.
        const User u = User::fromJson(J(R"({"id":)" + v + R"(,"shopId":)" + v + R"(,"status":)" + v + "}"));
        EXPECT_EQ(u.id, c.expected);
        EXPECT_EQ(u.shopId, c.expected);
        EXPECT_EQ(u.status, c.expected);
    }
}

// The token is kept out of toJson(), so a user restored from its own JSON has an empty one and the
// token has to be carried separately. The unknown key "email" is ignored.
TEST(UserRecord, TokenIsReadButNeverWritten) {
    const User u = User::fromJson(J(
        R"({"id":5,"shopId":7,"name":"Ploy","role":"cashier","status":1,"apiToken":"tok-123","email":"x"})"));
    EXPECT_EQ(u.apiToken, "tok-123");
    EXPECT_EQ(u.toJson().dump(), R"({"id":5,"name":"Ploy","status":1,"role":"cashier","shopId":7})");
    EXPECT_EQ(User::fromJson(u.toJson()).apiToken, "");
    // Text fields are strict where ids are lenient: a wrong kind throws.
    for (const auto& text : {R"({"name":1})", R"({"role":["owner"]})", R"({"apiToken":5})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(User::fromJson(J(text)), Error);
    }
}

TEST(UserRecord, ListHelpers) {
    const auto users =
        usersFromJson(J(R"([{"name":"A","status":1},{"name":"B"},{"name":"C","status":"1"}])"));
    // A and C are counted, because C's "1" reads as the number 1; B has no status and gets 0.
    EXPECT_EQ(countStatus(users), 2);
    // The first half of each pair is the user's place in the list, not the user's id.
    EXPECT_EQ(usersToOptionsMap(users),
              (std::vector<std::pair<std::string, std::string>>{{"0", "A"}, {"1", "B"}, {"2", "C"}}));
    // One entry that is not an object rejects the whole list instead of being skipped.
    EXPECT_THROW(usersFromJson(J(R"([{"name":"A"},3])")), Error);
    EXPECT_THROW(usersFromJson(J(R"({"name":"A"})")), Error);
}

}  // namespace
}  // namespace pos
