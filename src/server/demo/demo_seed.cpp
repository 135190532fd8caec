// The demo Thai restaurant created by --seed-demo on an empty database (--demo-shops N:
// N branches of it, each with its own users).

#include <cstdio>

#include "core/kitchen.h"
#include "core/order.h"
#include "core/promptpay.h"
#include "server/auth.h"
#include "server/db.h"
#include "server/demo/demo.h"
#include "server/demo/demo_menu.h"
#include "server/resources/catalogue.h"
#include "server/resources/kitchen.h"

namespace pos::server {

namespace {

// Fills an empty database with demo shops and then gives the first of them some open orders.
// seedDemo writes the shops with their users, tables, menu, coupons, payment methods and reasons
// in one transaction, and returns the logins as text. seedDemoOrders reads that menu and those
// tables back, so it has to run afterwards; it builds orders with the ordinary order code and
// saves them together with the kitchen's copy. Each step first looks for existing rows and does
// nothing if it finds them, so a repeated start adds no duplicates.
struct DemoUser {
    const char* email;
    const char* name;
    const char* role;
    const char* password;
};

// Documented in the README's "Demo shop" section; --demo-password replaces them all.
const DemoUser kUsers[] = {
    {"owner@demo.quorvel.example", "Somchai (owner)", "owner", "owner-demo-54"},
    {"manager@demo.quorvel.example", "Malee (manager)", "manager", "manager-demo-54"},
    {"cashier@demo.quorvel.example", "Nok (cashier)", "cashier", "cashier-demo-54"},
    {"staff@demo.quorvel.example", "Lek (waiter)", "staff", "staff-demo-54"},
    {"kitchen@demo.quorvel.example", "Chef Anan (kitchen)", "kds", "kitchen-demo-54"},
};

// One dish of a demo order. An option of -1 means none is chosen; otherwise it is a zero-based
// index into the dish's options, not an option id.
struct DemoLine {
    // Counted from 0 in menu order (category position, then item position), so reordering the demo
    // menu changes which dish is meant.
    std::size_t dish;  // index among the seeded menu items
    std::int64_t qty;
    const char* note;
    int option = -1;  // the chosen option of a dish priced by its option
};

// An order to place at the table of shop 1 that has this name; minutesAgo backdates it so the
// orders have different ages.
struct DemoOrder {
    const char* table;
    const char* comment;
    int minutesAgo;
    std::vector<DemoLine> lines;
};

// Shop 1 keeps the documented e-mails; shop N's users are "owner@shopN.demo.quorvel.example" and so on.
std::string demoEmail(const char* email, std::int64_t shop) {
    std::string e = email;
    if (shop > 1) e.insert(e.find('@') + 1, "shop" + std::to_string(shop) + ".");
    return e;
}

// Returns one line per created user, "email password (role)", or an empty string when any shop
// already exists. An empty password means each user keeps the one in kUsers.
std::string seedShops(Database& db, const std::string& password, int shops) {
    {
        // The block drops the read connection and its statement before the slow hashing and the
        // write transaction begin.
        auto conn = db.read();
        auto s = conn->prepare("SELECT 1 FROM shops LIMIT 1");
        if (s.step()) return {};
    }
    // Hashing is slow on purpose: done before the transaction holds the writer.
    std::vector<std::string> hashes;
    // hashes[i] belongs to kUsers[i]. The same hashes serve every shop, so more branches do not
    // mean more hashing.
    for (const auto& u : kUsers) hashes.push_back(hashPassword(password.empty() ? u.password : password));

    WriteTxn t(db);
    {
        // Another server on the same database may have seeded it meanwhile.
        auto s = t->prepare("SELECT 1 FROM shops LIMIT 1");
        if (s.step()) return {};
    }
    std::string out;
    // Shop ids are assigned here rather than by the database, because seedOrders relies on the
    // first shop having id 1.
    for (std::int64_t shop = 1; shop <= shops; ++shop) {
        // Stored under "setting" in the shop's doc, where seedOrders reads it back to compute
        // order totals.
        Json setting = {{"can_pickup", 1},
                        {"can_deliver", 1},
                        {"can_dinein", 1},
                        {"vat_exclude", 0},
                        {"vat", 7},
                        {"services_charge_enable", 1},
                        {"services_charge", 10},
                        {"manager_override", 0},
                        {"remember_only_username", 0},
                        {"static_qr_data", promptPayPayload("0812345678")},
                        {"report_lv", 2},
                        {"force_cash_shift", 0}};
        const std::string branch =
            shop == 1 ? "" : " (สาขา " + std::to_string(shop) + " / branch " + std::to_string(shop) + ")";
        // The demo shops are branches of one registered company: shop 1 is its head office.
        char branchNo[16];
        // Shop 1 gives "00000" and shop 2 gives "00002"; "00001" is never used, because the head
        // office takes zero.
        std::snprintf(branchNo, sizeof branchNo, "%05lld", static_cast<long long>(shop == 1 ? 0 : shop));
        char qrCode[32];
        std::snprintf(qrCode, sizeof qrCode, "QVLDEMO%03lld", static_cast<long long>(shop));
        Json doc = {{"name", "ครัวบ้านไทย Baan Thai Kitchen" + branch},
                    {"description", "Thai home cooking since 1998"},
                    {"address", "99 Sukhumvit Soi 11, Khlong Toei Nuea, Watthana, Bangkok 10110"},
                    {"phone", "02-123-4567"},
                    {"taxId", "0105561000003"},
                    {"currency", "THB"},
                    {"logo", ""},
                    {"urlSocial", "https://line.me/R/ti/p/@baanthai"},
                    {"dashboard_posqr_code", qrCode},
                    {"legal_name", "บริษัท บ้านไทย คิทเช่น จำกัด"},
                    {"legal_address", "เลขที่ 99 ซอยสุขุมวิท 11 แขวงคลองเตยเหนือ เขตวัฒนา กรุงเทพมหานคร 10110"},
                    {"branch", branchNo},
                    {"setting", setting}};
        t->prepare("INSERT INTO shops(id, doc) VALUES(?, ?)").args(shop, doc.dump()).run();

        for (size_t i = 0; i < std::size(kUsers); ++i) {
            const std::string email = demoEmail(kUsers[i].email, shop);
            t->prepare("INSERT INTO users(shop_id, email, name, role, pass_hash) VALUES(?, ?, ?, ?, ?)")
                .args(shop, email, kUsers[i].name, kUsers[i].role, hashes[i])
                .run();
            out += email + " " + (password.empty() ? kUsers[i].password : password) + " (" + kUsers[i].role +
                   ")\n";
        }

        // Table names are the prefix plus a number from 1, such as "A1" to "A8". seedOrders finds
        // its tables by these names, so a changed prefix or a smaller count can make a demo order
        // disappear.
        struct DemoArea {
            const char* name;
            const char* prefix;
            int tables;
        };
        const DemoArea areas[] = {
            {"ในร้าน (Indoor)", "A", 8}, {"สวน (Garden)", "G", 8}, {"บาร์ (Bar)", "B", 4}};
        int areaPos = 0;
        for (const auto& a : areas) {
            t->prepare("INSERT INTO areas(shop_id, name, position) VALUES(?, ?, ?)")
                .args(shop, a.name, areaPos++)
                .run();
            // Must be read before the tables are inserted, since they are further inserts on the
            // same connection.
            const std::int64_t areaId = t->lastId();
            // Table ids continue across shops: starting from an empty shop_tables, shop 1 gets 2
            // to 21 and shop 2 starts at 22. The first SQL text uses SQLite's two-argument MAX,
            // the second says the same with GREATEST.
            for (int i = 0; i < a.tables; ++i) {
                // Lays tables out four to a row. For i = 5 the integer division gives row 1,
                // column 1, so x = 220 and y = 200; with a width of 140 and height of 120,
                // neighbours stay 40 apart.
                const double x = 40 + (i % 4) * 180, y = 40 + (i / 4) * 160;
                // Table id 1 is the client's quick bill: a real table with that id would share its orders.
                t->prepare(
                     "INSERT INTO shop_tables(id, shop_id, area_id, name, x, y, h, w, position) "
                     "VALUES((SELECT MAX(2, IFNULL(MAX(id), 0) + 1) FROM shop_tables), ?, ?, ?, ?, ?, ?, ?, "
                     "?)",
                     "INSERT INTO shop_tables(id, shop_id, area_id, name, x, y, h, w, position) "
                     "VALUES((SELECT GREATEST(2, COALESCE(MAX(id), 0) + 1) FROM shop_tables), ?, ?, ?, ?, ?, "
                     "?, ?, ?)")
                    .args(shop, areaId, a.prefix + std::to_string(i + 1), x, y, 120.0, 140.0, i)
                    .run();
            }
        }

        int catPos = 0;
        // Runs on across all dishes of a shop, so an option id is unique within the shop but
        // repeats in the next one.
        std::int64_t optionId = 1;
        for (const auto& cat : demoMenu()) {
            t->prepare(
                 "INSERT INTO categories(shop_id, name, type, image_url, position) VALUES(?, ?, ?, '', ?)")
                .args(shop, cat.name, cat.type, catPos++)
                .run();
            const std::int64_t catId = t->lastId();
            int itemPos = 0;
            for (const auto& it : cat.items) {
                // The doc must contain the item's own id, known only after the insert, so the row
                // starts with '{}' and is updated below.
                t->prepare("INSERT INTO items(shop_id, category_id, position, doc) VALUES(?, ?, ?, '{}')")
                    .args(shop, catId, itemPos++)
                    .run();
                const std::int64_t id = t->lastId();
                // Begins as an empty array so that a dish without options stores [] rather than
                // null.
                Json options = Json::array();
                for (const auto& o : it.options)
                    options.push_back({{"id", optionId++}, {"name", o.name}, {"price", o.price}});
                Json item = {{"id", id},
                             {"categoryId", catId},
                             {"name", it.name},
                             {"labelname", it.labelname},
                             {"desc", it.desc},
                             {"imageUrl", demoPictureStem(it.labelname)},
                             {"price", it.price},
                             {"chkcoupon", it.chkcoupon},
                             {"productType", it.productType},
                             {"options", options}};
                t->prepare("UPDATE items SET doc = ? WHERE id = ?").args(item.dump(), id).run();
            }
        }

        const Json coupons[] = {{{"name", "Member 10%"}, {"code", "MEMBER10"}, {"value", 10}, {"distype", 1}},
                                {{"name", "50 Baht off"}, {"code", "SAVE50"}, {"value", 50}, {"distype", 0}}};
        for (const auto& c : coupons)
            t->prepare("INSERT INTO coupons(shop_id, doc) VALUES(?, ?)").args(shop, c.dump()).run();

        const Json methods[] = {
            {{"method", "Cash"},
             {"deliveryMethod", 3},
             {"name", "Cash"},
             {"gateway", ""},
             {"keypadEnable", 1}},
            {{"method", "PromptPay"},
             {"deliveryMethod", 3},
             {"name", "PromptPay QR"},
             {"gateway", "scb_prompt_pay"},
             {"keypadEnable", 0}},
            {{"method", "Wallet"},
             {"deliveryMethod", 3},
             {"name", "Quorvel Wallet"},
             {"gateway", "qvl_wallet_qr"},
             {"keypadEnable", 0}},
            {{"method", "Card"},
             {"deliveryMethod", 3},
             {"name", "Credit card"},
             {"gateway", ""},
             {"keypadEnable", 0}},
        };
        for (const auto& m : methods)
            t->prepare("INSERT INTO payment_methods(shop_id, doc) VALUES(?, ?)").args(shop, m.dump()).run();

        // Both lists go into the same table and are told apart by kind, 'order' or 'item'.
        const char* orderReasons[] = {"ลูกค้ายกเลิก (Customer cancelled)", "อาหารพนักงาน (Staff meal)",
                                      "รับออเดอร์ผิด (Wrong order)"};
        const char* itemReasons[] = {"ของหมด (Out of stock)", "ลูกค้าเปลี่ยนใจ (Customer changed mind)",
                                     "ครัวทำผิด (Kitchen mistake)"};
        for (const char* r : orderReasons)
            t->prepare("INSERT INTO reasons(shop_id, kind, reason) VALUES(?, 'order', ?)")
                .args(shop, r)
                .run();
        for (const char* r : itemReasons)
            t->prepare("INSERT INTO reasons(shop_id, kind, reason) VALUES(?, 'item', ?)").args(shop, r).run();
    }
    t.commit();
    return out;
}

// Returns how many orders were placed. Any order of shop 1, whatever its status, makes it return 0
// and leave the data alone.
int seedOrders(Database& db) {
    const std::int64_t shop = 1;
    WriteTxn t(db);
    {
        auto s = t->prepare("SELECT 1 FROM orders WHERE shop_id = ? LIMIT 1");
        s.args(shop);
        if (s.step()) return 0;
    }
    // Loaded in the order that DemoLine::dish counts in.
    std::vector<CategoryItem> menu;
    {
        auto s = t->prepare(
            "SELECT i.doc FROM items i JOIN categories c ON c.id = i.category_id WHERE i.shop_id = ? "
            "ORDER BY c.position, i.position");
        s.args(shop);
        while (s.step()) menu.push_back(CategoryItem::fromJson(jr::parse(s.text(0))));
    }
    if (menu.empty()) return 0;  // no demo shop
    EditContext ctx;
    ctx.shop = ShopSetting::fromJson(shopDoc(t.conn(), shop).value("setting", Json::object()));
    // Matches the fourth entry of kUsers, the waiter. The id is not looked up, so a change in the
    // order of kUsers must be repeated here.
    ctx.staff.id = 4;
    ctx.staff.shopId = shop;
    ctx.staff.name = "Lek (waiter)";
    ctx.staff.role = "staff";

    // The dish menu.size() - 5 is the fifth from the end. On a menu of fewer than five items the
    // unsigned subtraction wraps to a huge index, which the bounds check below skips.
    const DemoOrder orders[] = {
        {"A2", "", 25, {{0, 2, ""}, {4, 1, "ไม่เผ็ด"}, {menu.size() - 5, 2, ""}}},
        {"A5", "วันเกิด (Birthday)", 12, {{1, 1, ""}, {3, 1, "ไม่ใส่ถั่วฝักยาว", 1}, {7, 1, ""}}},
        {"G3", "", 3, {{6, 2, "", 0}, {5, 1, ""}}},
    };
    const std::int64_t now = nowMs();
    Kitchen kitchen{shop, shop, {}};
    int placed = 0;
    for (const DemoOrder& d : orders) {
        auto s = t->prepare(
            "SELECT t.id, t.area_id, t.name, a.name FROM shop_tables t JOIN areas a ON a.id = t.area_id "
            "WHERE t.shop_id = ? AND t.name = ?");
        s.args(shop, d.table);
        // An order whose table is not found is left out and not counted.
        if (!s.step()) continue;
        ShopTable table;
        table.id = s.i64(0);
        table.areaId = s.i64(1);
        table.name = s.text(2);
        table.comment = d.comment;
        const std::string areaName = s.text(3);
        // Milliseconds: 25 minutes ago is now - 1500000.
        const std::int64_t created = now - std::int64_t(d.minutesAgo) * 60 * 1000;
        ctx.now = created;
        // -1 holds the place of the id until the row is inserted.
        Order o = Order::init(-1, table, areaName);
        for (const DemoLine& l : d.lines) {
            if (l.dish >= menu.size()) continue;
            CartItem line = CartItem::fromCatItem(menu[l.dish], l.note, created);
            line.qty = l.qty;
            // An index outside the dish's options is ignored, leaving none chosen. The choice is
            // marked before addCartItem receives the line.
            if (l.option >= 0 && std::size_t(l.option) < line.options.size())
                line.options[std::size_t(l.option)].status = true;
            o.addCartItem(line, ctx);
        }
        // Status and totals are settled before the order is turned into JSON and into a kitchen
        // order, so both are made from the same final state.
        for (CartItem& line : o.items) line.status = kLineUpdate;
        o.updateTotal(ctx.shop);
        auto ins = t->prepare(
            "INSERT INTO orders(shop_id, table_id, area_id, status, created, closed, doc) "
            "VALUES(?, ?, ?, 0, ?, NULL, '{}')");
        // The created column holds seconds, while the order code and the kitchen order work with
        // milliseconds.
        ins.args(shop, table.id, table.areaId, created / 1000);
        ins.run();
        // Replaces the -1 before the doc and the kitchen order are built, so both refer to the
        // stored row.
        o.id = t->lastId();
        Json doc = o.toJson();
        doc["id"] = o.id;
        t->prepare("UPDATE orders SET doc = ? WHERE id = ?").args(doc.dump(), o.id).run();
        kitchen.orders.push_back(KitchenOrder::fromOrder(o, created));
        ++placed;
    }
    // Written once for all orders, in the same transaction, so the orders and the kitchen's view
    // of them are committed together.
    saveKitchen(t.conn(), kitchen, now);
    t.commit();
    return placed;
}

}  // namespace

// Gives an empty string both when shops already exist and when the transaction lost to another
// server, so the caller cannot tell these apart.
std::string seedDemo(PosServer& server, const std::string& password, int shops) {
    try {
        return seedShops(server.database(), password, shops);
    } catch (const RetryTxn&) {
        return {};  // another server seeded the shared database at the same moment
    }
}

// Unlike seedDemo, it does not catch RetryTxn, so that exception reaches the caller.
int seedDemoOrders(PosServer& server) {
    return seedOrders(server.database());
}

}  // namespace pos::server
