/*
 * Drives an OrderMenuController through taking, editing, saving and leaving an order, with fakes
 * for the cart, catalog, sender and printers. The controller edits cart.order in place, and the
 * tests read the result there. Each question it asks arrives as a dialogRequested signal, which
 * the fixture records; the test then answers or dismisses it by id, and that may bring the next
 * question. A save goes on to the sender as an upload and a notification, and to the printers as a
 * ticket. Line status ties these together: kLineUpdate is a saved line, kLineChange one with
 * unsaved edits.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QDateTime>
#include <QSignalSpy>

#include "app/common/app_localizations.h"
#include "app/ordering/order_menu_controller.h"
#include "core/money_rows.h"
#include "support/fake_ordering.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Builds a catalog item whose id also gives its category: 101 / 100 is 1 and 301 / 100 is 3 in
// integer division. An id outside this pattern would land in the wrong category.
CategoryItem dish(std::int64_t id, std::string name, double price, std::int64_t type = 0,
                  std::vector<ItemOption> options = {}) {
    CategoryItem it;
    it.id = id;
    it.categoryId = id / 100;
    it.name = std::move(name);
    it.price = price;
    it.productType = type;
    it.chkcoupon = 1;
    it.options = std::move(options);
    return it;
}

Category category(std::int64_t id, std::string name, std::string type) {
    Category c;
    c.id = id;
    c.name = std::move(name);
    c.type = std::move(type);
    return c;
}

// A saved line as the server sends it back.
CartItem savedLine(const CategoryItem& item, std::int64_t qty, std::int64_t createTS) {
    // createTS is the line's creation stamp, so two saved lines in one order are given different
    // ones, such as 10 and 11.
    CartItem line = CartItem::fromCatItem(item, "", createTS);
    line.qty = qty;
    line.status = kLineUpdate;
    // A line restored from this device has isCache set and is treated differently when its
    // quantity is stepped back, so a line from the server must have it off.
    line.isCache = false;
    return line;
}

// One recorded dialog request. The id has to go back with the answer, as it tells the controller
// which question is meant.
struct Asked {
    int id = 0;
    QString kind;
    QVariantMap args;
};

// Wires the controller to the fakes and holds a small menu. ctl is declared after the objects it
// points to, so it is destroyed before them; keep that order when adding fields.
class OrderMenuTest : public ::testing::Test {
protected:
    OrderMenuTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        backend.user = makeUser(kStaff);
        backend.shop = makeShop();
        backend.shop->currency = "THB";
        cart.staff = *backend.user;
        // Deliberately out of order and with a Hidden entry. The controller lists Dishes before
        // Products and leaves Hidden out, so the cards are Curries, Noodles, Drinks at indexes 0,
        // 1 and 2.
        catalog.categoryList = {category(3, "Drinks", "Products"), category(1, "Curries", "Dishes"),
                                category(9, "Staff meals", "Hidden"), category(2, "Noodles", "Dishes")};
        catalog.items[1] = {padThai, greenCurry, tomYum, riceSet};
        catalog.items[3] = {cola, juice};
        // The repeated reason is there to show that the reason dialog offers it once.
        catalog.reasons = {"wrong dish", "customer left", "wrong dish"};
        // The template argument makes the variant hold a pointer to the interface type and not to
        // the fake's own type. The same goes for the other services below.
        ctl.setProperty("backend", QVariant::fromValue<Backend*>(&backend));
        ctl.setProperty("session", QVariant::fromValue<SessionState*>(&backend.state));
        ctl.setProperty("shell", QVariant::fromValue(&shell));
        ctl.setProperty("cart", QVariant::fromValue<CartService*>(&cart));
        ctl.setProperty("catalog", QVariant::fromValue<CatalogService*>(&catalog));
        ctl.setProperty("sender", QVariant::fromValue<OrderSender*>(&sender));
        ctl.setProperty("printers", QVariant::fromValue<PrinterService*>(&printers));
        // Without a tap lock, a test can tap cards one after the other and have each tap count.
        ctl.setTapLockMs(0);
        // Only records the request. Nothing is answered here, so the controller stays at the
        // question until the test calls answer or dismiss.
        QObject::connect(&ctl, &OrderMenuController::dialogRequested,
                         [this](int id, Dialog dialog, const QVariantMap& args) {
                             dialogs.push_back({id, dialogName(dialog), args});
                         });
    }

    // Puts the order in the cart first, because the controller takes it from there when it opens.
    // State 1 means loaded; a failed load gives 2. A failing ASSERT in a helper leaves the helper
    // only, and the calling test goes on.
    void open(Order order) {
        cart.order = std::move(order);
        runTask(ctl.open());
        ASSERT_EQ(ctl.state(), 1);
    }
    // An id of -1 marks an order that the server does not know yet; a first save gives it a
    // positive id.
    void openNew() { open(Order::init(-1, makeTable(5, "T5"), "Main hall")); }
    // Opens the category holding `item` and taps (mode 1) or long-presses (2) its card.
    void add(const CategoryItem& item, int mode = 1) {
        // Covers just the two categories that hold items: category 1 is card 0, and everything
        // else is taken for Drinks at card 2.
        const int cat = item.categoryId == 1 ? 0 : 2;  // Dishes first, then Products
        runTask(ctl.runChooseCategory(cat));
        const RowModel& cards = ctl.cardRows();
        for (int r = 0; r < cards.rowCount(); ++r)
            if (cards.rows()[r].value("itemId").toLongLong() == item.id) {
                // The tap can change the menu and with it the rows, so the loop is left at once
                // and not continued over the old ones.
                ctl.tapCard(r, mode);
                return;
            }
        QStringList shown;
        for (const auto& row : cards.rows()) shown << row.value("label").toString();
        FAIL() << "no card for " << item.name << " in mode " << ctl.menuMode() << ": "
               << shown.join(QStringLiteral(", ")).toStdString() << " failed " << ctl.itemsFailed() << " "
               << catalog.calls.join(QStringLiteral(",")).toStdString();
    }
    // Needs at least one recorded dialog. Where the controller asks only after waiting for data,
    // the test first spins until dialogs is not empty.
    const Asked& last() const { return dialogs.back(); }
    void answerLast(const QVariant& v) { ctl.answer(last().id, v); }
    const std::vector<CartItem>& items() const { return cart.order->items; }
    // Makes the current order the saved one (server copy and reference copy).
    void saveNow() {
        runTask(ctl.runSave());
        ASSERT_FALSE(ctl.saving());
    }

    CategoryItem padThai = dish(101, "Pad Thai", 60);
    // Type 2 takes one option, and the option's price is the price of the dish, hence 0 here: with
    // Beef the line costs 90.
    CategoryItem greenCurry = dish(102, "Green curry", 0, 2, {{1, "Chicken", 80}, {2, "Beef", 90}});
    // Type 3 adds options to its own price: both of them make 120 + 40 + 10 = 170.
    CategoryItem tomYum = dish(103, "Tom yum", 120, 3, {{5, "Extra shrimp", 40}, {6, "Rice", 10}});
    CategoryItem riceSet = dish(104, "Rice set", 0, 2);
    // The dearer option comes first on purpose, so that sorting by price is visible: Small at 20
    // must move to index 0.
    CategoryItem cola = dish(301, "Cola", 0, 1, {{8, "Large", 35}, {7, "Small", 20}});
    CategoryItem juice = dish(302, "Juice", 45, 1);

    FakeBackend backend;
    FakeCart cart;
    FakeCatalog catalog;
    FakeSender sender;
    FakePrinters printers;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    OrderMenuController ctl;
    std::vector<Asked> dialogs;
};

TEST_F(OrderMenuTest, OpeningMergesTheWorkingCopyAndListsDishesThenProducts) {
    Order server = makeOrder(40, makeTable(5, "T5", 1, "Khun Lek"), "active");
    server.items = {savedLine(padThai, 1, 10)};
    // Stands for a working copy on the device that has one more line than the server's order.
    // Opening must give both lines, while the reference copy keeps the single one that came in.
    cart.merge = [&](Order o) {
        CartItem offline = CartItem::fromCatItem(juice, "", 20);
        offline.status = kLineChange;
        o.items.push_back(offline);
        return o;
    };
    open(server);
    EXPECT_EQ(cart.calls.first(), QStringLiteral("mergeFromCache"));
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(ctl.referenceOrder().items.size(), 1u) << "the reference copy is the order as opened";
    QStringList labels;
    for (const auto& row : ctl.cardRows().rows()) labels << row.value("label").toString();
    EXPECT_EQ(labels, (QStringList{"Curries", "Noodles", "Drinks"}));
    EXPECT_EQ(ctl.comment(), QStringLiteral("Khun Lek"));
    EXPECT_TRUE(ctl.canSave()) << "a line made offline is unsaved";
}

TEST_F(OrderMenuTest, CategoriesThatCannotLoadShowTheErrorUntilRetry) {
    catalog.categoriesThrow = true;
    // The open helper is not used because it asserts state 1, and this load has to end in state 2.
    cart.order = Order::init(-1, makeTable(5, "T5"), "Main hall");
    runTask(ctl.open());
    EXPECT_EQ(ctl.state(), 2);
    catalog.categoriesThrow = false;
    runTask(ctl.runReloadCategories());
    EXPECT_EQ(ctl.state(), 1);
    EXPECT_EQ(ctl.cardRows().rowCount(), 3);
}

TEST_F(OrderMenuTest, EachProductTypeIsAddedThroughItsDialogs) {
    openNew();
    // Turns on the spicy question. Only types 2 and 3 ask it, so Pad Thai, type 0, is still added
    // without a dialog.
    catalog.spicy = true;

    add(padThai);  // plain: no dialog
    EXPECT_TRUE(dialogs.empty());

    add(greenCurry);  // type 2: spicy, then a single choice
    ASSERT_EQ(last().kind, QStringLiteral("single"));
    EXPECT_EQ(last().args.value("labels").toStringList().first(), loc.translate("spicy3"));
    // The spicy labels run from spicy3 down to spicy0, and the answer is the index in that list.
    // "3" therefore gives the note spicy0, "0" gives spicy3 and "2" gives spicy1.
    answerLast(QStringLiteral("3"));
    ASSERT_EQ(last().kind, QStringLiteral("single"));
    EXPECT_EQ(last().args.value("labels").toStringList().first(), QStringLiteral("Chicken \tTHB80.00"));
    // Index 1 is Beef, so the line is expected at 90.
    answerLast(QStringLiteral("1"));

    add(tomYum);  // type 3: spicy, then a multiple choice
    answerLast(QStringLiteral("0"));
    ASSERT_EQ(last().kind, QStringLiteral("multi"));
    // The indexes are given in reverse to show that their order does not matter to the total.
    answerLast(QStringList{"1", "0"});

    add(riceSet);  // type 2 without options: only the spicy question
    // Taken with the spicy question already recorded, so an equal count afterwards means that the
    // answer added the line without asking for an option.
    const std::size_t before = dialogs.size();
    answerLast(QStringLiteral("2"));
    EXPECT_EQ(dialogs.size(), before);

    catalog.spicy = false;
    add(cola);  // type 1 with options: sorted by price, Small first
    ASSERT_EQ(last().kind, QStringLiteral("single"));
    EXPECT_TRUE(last().args.value("labels").toStringList().first().startsWith(QStringLiteral("Small")));
    answerLast(QStringLiteral("0"));
    add(juice);  // type 1 without options: plain

    ASSERT_EQ(items().size(), 6u);
    struct Want {
        const char* name;
        std::string note;
        double total;
    };
    const Want want[] = {{"Pad Thai", "", 60},
                         {"Green curry", loc.translate("spicy0").toStdString(), 90},
                         {"Tom yum", loc.translate("spicy3").toStdString(), 170},
                         {"Rice set", loc.translate("spicy1").toStdString(), 0},
                         {"Cola", "", 20},
                         {"Juice", "", 45}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(items()[i].name, want[i].name);
        EXPECT_EQ(items()[i].note, want[i].note);
        EXPECT_DOUBLE_EQ(items()[i].getTotalPrice(), want[i].total);
        EXPECT_EQ(items()[i].status, kLineChange);
        EXPECT_EQ(items()[i].qty, 1);
    }
    EXPECT_EQ(ctl.menuMode(), 0);
    EXPECT_EQ(cart.stored->items.size(), 6u) << "every add writes the working copy";
    EXPECT_TRUE(ctl.canSave());
}

// A dish with a one-of set and an any-of set: one dialog per set, each of its own kind, the line
// priced by both; the item sheet shows each set under its name with its own kind of button.
TEST_F(OrderMenuTest, AnItemWithSetsOfOptionsAsksEachSetInTurn) {
    // The last number of each option is its set, an index into optionGroups, where true means that
    // any number may be chosen. The one-of price stands in for the dish's 60, and the any-of
    // prices are added: Shrimp with both extras is 80 + 10 + 15 = 105, Chicken alone is 60.
    CategoryItem krapao =
        dish(105, "Krapao", 60, 2,
             {{1, "Chicken", 60, 0}, {2, "Shrimp", 80, 0}, {3, "Egg", 10, 1}, {4, "Rice", 15, 1}});
    krapao.optionGroups = {{"Protein", false}, {"Add-ons", true}};
    catalog.items[1].push_back(krapao);
    openNew();

    const struct {
        const char* name;
        QVariant protein, addOns;
        double total;
    } cases[] = {
        {"shrimp with both add-ons", QStringLiteral("1"), QStringList{"2", "3"}, 105},
        {"chicken alone", QStringLiteral("0"), QStringList{}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t lines = items().size();
        add(krapao);
        ASSERT_EQ(last().kind, QStringLiteral("single"));
        EXPECT_EQ(last().args.value("title").toString(), QStringLiteral("Krapao \u00b7 Protein"));
        EXPECT_EQ(last().args.value("labels").toStringList(),
                  (QStringList{"Chicken \tTHB60.00", "Shrimp \tTHB80.00"}));
        answerLast(c.protein);
        ASSERT_EQ(last().kind, QStringLiteral("multi"));
        // Keys count through all options of the dish, not within the set, so the add-ons are 2 and
        // 3. An answer must use these keys.
        EXPECT_EQ(last().args.value("keys").toStringList(), (QStringList{"2", "3"}));
        answerLast(c.addOns);
        ASSERT_EQ(items().size(), lines + 1);
        // The new line is the one of this dish not yet seen.
        const auto added = std::find_if(items().begin(), items().end(), [&](const CartItem& l) {
            return l.id == krapao.id && l.getTotalPrice() == c.total;
        });
        ASSERT_NE(added, items().end()) << "no line at " << c.total;
        EXPECT_EQ(added->optionGroups, krapao.optionGroups);
    }

    // Dismissing the second set adds nothing.
    const std::size_t lines = items().size();
    add(krapao);
    answerLast(QStringLiteral("0"));
    // The protein was already chosen at this point. A line is created only after the last set is
    // answered, so nothing has to be removed again.
    ctl.dismiss(last().id);
    EXPECT_EQ(items().size(), lines);

    int shrimp = -1;
    for (std::size_t i = 0; i < items().size(); ++i)
        if (items()[i].getTotalPrice() == 105) shrimp = int(i);
    ASSERT_GE(shrimp, 0);
    ctl.selectLine(shrimp);
    const QVariantList rows = ctl.sheet().value("options").toList();
    ASSERT_EQ(rows.size(), 4);
    // Rows follow the option order. The set's name stands on its first row only, and an empty
    // header means that the row belongs to the set above.
    const struct {
        QString header;
        bool multi, checked;
    } want[] = {{"Protein", false, false}, {"", false, true}, {"Add-ons", true, true}, {"", true, true}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap row = rows[i].toMap();
        EXPECT_EQ(row.value("header").toString(), want[i].header);
        EXPECT_EQ(row.value("multi").toBool(), want[i].multi);
        EXPECT_EQ(row.value("checked").toBool(), want[i].checked);
    }
    // Another protein in the sheet keeps the add-ons.
    ctl.setSheetOption(0, true);
    // Choosing Chicken takes the tick off Shrimp, as the set allows one, and leaves the extras: 60
    // + 10 + 15 = 85.
    EXPECT_DOUBLE_EQ(items()[std::size_t(shrimp)].getTotalPrice(), 85);
}

TEST_F(OrderMenuTest, CancellingTheSpicyQuestionAddsNothing) {
    openNew();
    catalog.spicy = true;
    add(greenCurry);
    ctl.dismiss(last().id);
    EXPECT_TRUE(items().empty());
    // Cancelling also leaves the working copy alone: not even an unchanged order is written.
    EXPECT_EQ(cart.writes, 0);
}

TEST_F(OrderMenuTest, AnItemSoldOutTodayShowsSoAndCannotBeAdded) {
    // soldOutUntil is a time in epoch seconds. One hour ahead blocks the dish, while a time
    // already past has no effect and needs no clearing.
    catalog.items[1][0].soldOutUntil = QDateTime::currentSecsSinceEpoch() + 3600;  // Pad Thai
    catalog.items[1][1].soldOutUntil = QDateTime::currentSecsSinceEpoch() - 60;    // yesterday's
    openNew();
    runTask(ctl.runChooseCategory(0));
    auto card = [&](std::int64_t id) {
        for (const auto& row : ctl.cardRows().rows())
            if (row.value("itemId").toLongLong() == id) return row;
        return QVariantMap{};
    };
    EXPECT_TRUE(card(padThai.id).value("soldOut").toBool());
    EXPECT_EQ(card(padThai.id).value("badge").toString(), "Sold out");
    EXPECT_FALSE(card(greenCurry.id).value("soldOut").toBool());
    // The card stays in the list and can be tapped. It is the tap that is refused, with a message,
    // before any line or dialog.
    add(padThai);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(spies.lastMessage(), "Sold out today: it cannot be ordered.");
    add(greenCurry);
    answerLast(QStringLiteral("0"));
    EXPECT_EQ(items().size(), 1u);
}

TEST_F(OrderMenuTest, TapRaisesTheUnsavedLineLongPressAddsANewOne) {
    openNew();
    add(padThai);
    add(padThai);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].qty, 2);
    // Mode 2 is the long press. It starts a separate line even though the unsaved one could have
    // been raised to 3.
    add(padThai, 2);
    ASSERT_EQ(items().size(), 2u);
    // A new line of a dish takes the place of its last line, which moves down.
    EXPECT_EQ(items()[0].qty, 1);
    EXPECT_EQ(items()[1].qty, 2);
}

TEST_F(OrderMenuTest, ATapOnASavedDishStartsANewLine) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10)};
    open(o);
    add(padThai);
    ASSERT_EQ(items().size(), 2u);
    // The saved line keeps its quantity and status. Raising it would mix what the kitchen already
    // has with what is new.
    EXPECT_EQ(items()[1].qty, 2);
    EXPECT_EQ(items()[1].status, kLineUpdate);
    EXPECT_EQ(items()[0].status, kLineChange);
    EXPECT_EQ(items()[0].qty, 1);
    // A type 1 drink joins its saved line, as its option choice is compared with saved lines too.
    Order d = makeOrder(41, makeTable(6, "T6"), "active");
    CartItem small = savedLine(cola, 1, 11);
    // The controller sorts options by price before offering them. The saved line needs the same
    // order, or index 0 would be Large here and Small in the dialog, and the two would not match.
    std::sort(small.options.begin(), small.options.end(),
              [](const CartOption& a, const CartOption& b) { return a.price < b.price; });
    small.setOptionsStatus(0, true, 11);
    d.items = {small};
    // Swapped in without opening it, which works for this step because the controller reads the
    // order from the cart at each tap.
    cart.order = d;
    add(cola);
    // The choice of Small equals the saved line's, so its quantity goes from 1 to 2, and the line
    // counts as changed.
    answerLast(QStringLiteral("0"));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].qty, 2);
    EXPECT_EQ(items()[0].status, kLineChange);
}

TEST_F(OrderMenuTest, CartStepsBackToTheSavedQuantityCountAsSaved) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10)};
    open(o);
    EXPECT_FALSE(ctl.canSave());
    ctl.cartStep(0, true);
    EXPECT_EQ(items()[0].qty, 3);
    EXPECT_EQ(items()[0].status, kLineChange);
    EXPECT_TRUE(ctl.canSave());
    // From 3 back to 2, the quantity of the reference copy, so the line becomes saved again. No
    // reason is asked, because the quantity never falls below the saved one.
    ctl.cartStep(0, false);
    EXPECT_EQ(items()[0].qty, 2);
    EXPECT_EQ(items()[0].status, kLineUpdate);
    EXPECT_FALSE(ctl.canSave());
    EXPECT_TRUE(dialogs.empty());
    // Both steps are in the order's log.
    ASSERT_EQ(cart.order->logs.size(), 2u);
    EXPECT_EQ(cart.order->logs[0].note, "Pad Thai + 1");
    EXPECT_EQ(cart.order->logs[1].note, "Pad Thai - 1");
}

TEST_F(OrderMenuTest, ALineRestoredFromThisDeviceStaysChangedWhenSteppedBack) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10)};
    // The one difference from the test before. The same steps end at quantity 2 again, but a line
    // from the device may still differ from the server, so it must stay marked for saving.
    o.items[0].isCache = true;
    open(o);
    ctl.cartStep(0, true);
    ctl.cartStep(0, false);
    EXPECT_EQ(items()[0].status, kLineChange);
}

TEST_F(OrderMenuTest, TakingFromASavedLineInTheCartNeedsAReason) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10)};
    open(o);
    ctl.cartStep(0, false);
    // The question does not come at once, so the test waits for the dialog before reading it.
    ASSERT_TRUE(spinUntil([&] { return !dialogs.empty(); }));
    ASSERT_EQ(last().kind, QStringLiteral("reason"));
    EXPECT_EQ(last().args.value("titleKey").toString(), QStringLiteral("edit_item"));
    EXPECT_EQ(last().args.value("reasons").toStringList(), (QStringList{"wrong dish", "customer left"}));
    EXPECT_EQ(items()[0].qty, 2) << "nothing changes before a reason";
    answerLast(QStringLiteral("customer left"));
    EXPECT_EQ(items()[0].qty, 1);
    ASSERT_FALSE(cart.order->logs.empty());
    // The chosen reason itself becomes the note of the log entry, unlike a free step, which logs
    // the dish and the amount.
    EXPECT_EQ(cart.order->logs.back().note, "customer left");
    EXPECT_TRUE(ctl.canSave());
}

TEST_F(OrderMenuTest, TheItemSheetAsksAReasonForSavedAndFinishedLines) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10), savedLine(juice, 1, 11)};
    // Marks the juice as finished in the kitchen. For such a line even adding one needs a reason.
    o.items[1].kdsFinisted = 1;
    open(o);

    struct Case {
        int line;
        bool isAdd;
        const char* titleKey;  // "" when no dialog is due
        std::int64_t qtyAfter;
    };
    const Case cases[] = {{0, false, "delete_item", 1}, {1, true, "edit_item", 2}, {0, true, "", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.titleKey) + (c.isAdd ? " +" : " -"));
        ctl.selectLine(c.line);
        ASSERT_EQ(ctl.menuMode(), 2);
        // Drops the questions of earlier cases, so that the empty check below is about this step
        // alone.
        dialogs.clear();
        ctl.sheetStep(c.isAdd);
        if (*c.titleKey) {
            ASSERT_TRUE(spinUntil([&] { return !dialogs.empty(); }));
            EXPECT_EQ(last().args.value("titleKey").toString(), QString::fromLatin1(c.titleKey));
            answerLast(QStringLiteral("wrong dish"));
        } else {
            EXPECT_TRUE(dialogs.empty());
        }
        EXPECT_EQ(items()[std::size_t(c.line)].qty, c.qtyAfter);
    }
}

TEST_F(OrderMenuTest, TheSheetMarksZeroBeforeDeleting) {
    openNew();
    add(padThai);
    ctl.selectLine(0);
    ctl.sheetStep(false);
    // At quantity 1, minus only sets a mark. The sheet shows 0 while the line keeps its 1, so plus
    // can take the mark off again without changing the order.
    EXPECT_TRUE(ctl.markedZero());
    EXPECT_EQ(ctl.sheet().value("qty").toString(), QStringLiteral("0"));
    EXPECT_EQ(items()[0].qty, 1);
    ctl.sheetStep(true);
    EXPECT_FALSE(ctl.markedZero());
    EXPECT_EQ(items()[0].qty, 1) << "plus after zero only brings the line back";
    ctl.sheetStep(false);
    ctl.removeSelected();
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(ctl.menuMode(), 0);
    ASSERT_EQ(cart.order->logs.size(), 1u);
    // The log has the quantity before the deletion, 1, as marking never wrote 0 into the line.
    // This is also the only entry: adding the dish and marking it leave none.
    EXPECT_EQ(cart.order->logs[0].note, "Delete Item 101,Pad Thai,Qty1,$60.0");
}

TEST_F(OrderMenuTest, SheetEditsMarkTheLineChanged) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(tomYum, 1, 10)};
    open(o);
    ctl.selectLine(0);
    // Adds Extra shrimp to the dish: 120 + 40 = 160.
    ctl.setSheetOption(0, true);
    EXPECT_EQ(items()[0].status, kLineChange);
    EXPECT_DOUBLE_EQ(items()[0].getTotalPrice(), 160);
    ctl.setSheetNote(QStringLiteral("no coriander"));
    EXPECT_EQ(items()[0].note, "no coriander");
    // Clears the note again. Unlike a quantity stepped back in the cart, an edit in the sheet
    // keeps the line changed even when the old text returns.
    ctl.setSheetNote(QString());
    EXPECT_EQ(items()[0].status, kLineChange) << "changing it back does not make it saved";
}

TEST_F(OrderMenuTest, OnlyManagersOfAShopWithOverrideEditThePrice) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 1, 10)};
    struct Case {
        int level;
        std::int64_t override_;
        bool editable;
    };
    // The right level and the shop setting are both needed: staff are refused although the setting
    // is on. The user and shop are replaced before opening, and open takes a copy of o, so the
    // price of 75 does not reach the next case.
    for (const Case c : {Case{kManager, 1, true}, Case{kCashier, 0, false}, Case{kStaff, 1, false}}) {
        SCOPED_TRACE(c.level);
        backend.user = makeUser(c.level);
        backend.shop->setting.manager_override = c.override_;
        open(o);
        ctl.selectLine(0);
        EXPECT_EQ(ctl.sheet().value("priceEditable").toBool(), c.editable);
        dialogs.clear();
        ctl.editSheetPrice();
        EXPECT_EQ(dialogs.empty(), !c.editable);
        if (c.editable) {
            // Sent as a double, as the price dialog's answer is a number and not an index like
            // that of the choice dialogs.
            answerLast(75.0);
            EXPECT_DOUBLE_EQ(items()[0].price, 75);
            EXPECT_EQ(items()[0].status, kLineChange);
        }
    }
}

TEST_F(OrderMenuTest, SaveSendsTicketsOfTheChangedLinesOnly) {
    openNew();
    add(padThai);
    add(padThai);
    add(juice);
    saveNow();
    ASSERT_EQ(sender.uploads.size(), 1u);
    EXPECT_GT(cart.order->id, 0);
    ASSERT_EQ(sender.notes.size(), 1u);
    EXPECT_EQ(sender.notes[0].title, QStringLiteral("New Order Created"));
    EXPECT_EQ(sender.notes[0].message, QStringLiteral("Order #500 has been created by Somchai"));
    EXPECT_EQ(sender.notes[0].type, 1);
    ASSERT_EQ(printers.tickets.size(), 1u);
    // Three taps make two lines, since the second Pad Thai raised the first one to 2.
    ASSERT_EQ(printers.tickets[0].size(), 2u);
    EXPECT_EQ(printers.tickets[0][0].qty, 2);
    EXPECT_FALSE(ctl.canSave());
    EXPECT_EQ(spies.lastMessage(), loc.translate("success") + QStringLiteral(" !"));

    // Nothing changed: an upload, but no ticket and no notification.
    saveNow();
    EXPECT_EQ(printers.tickets.size(), 1u);
    EXPECT_EQ(sender.notes.size(), 1u);

    // One more Pad Thai: the ticket holds just that.
    ctl.cartStep(0, true);
    saveNow();
    ASSERT_EQ(printers.tickets.size(), 2u);
    ASSERT_EQ(printers.tickets[1].size(), 1u);
    EXPECT_EQ(printers.tickets[1][0].name, "Pad Thai");
    EXPECT_EQ(printers.tickets[1][0].qty, 1);
    EXPECT_EQ(sender.notes.back().title, QStringLiteral("Order Updated"));
}

TEST_F(OrderMenuTest, WithoutTheEveryLineSettingOnlyDrinksGoOnTheTicket) {
    // With this off, the ticket is left to type 1 items such as Juice. Dishes reach the kitchen
    // through the notification instead.
    printers.everyLine = false;
    openNew();
    add(padThai);
    add(juice);
    saveNow();
    ASSERT_EQ(printers.tickets.size(), 1u);
    ASSERT_EQ(printers.tickets[0].size(), 1u);
    EXPECT_EQ(printers.tickets[0][0].name, "Juice");
    EXPECT_EQ(sender.notes.size(), 1u) << "the kitchen is told about the dish";
}

TEST_F(OrderMenuTest, AFailedUploadKeepsTheEditsAndSaysSo) {
    openNew();
    add(padThai);
    // An upload that throws is a failure: the line stays changed, no ticket is printed, and the
    // user can save again. A server that cannot be reached is handled otherwise, as the next test
    // shows.
    sender.uploadThrows = true;
    saveNow();
    EXPECT_EQ(spies.lastMessage(), loc.translate("some_error_might_occured_please_try_again"));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].status, kLineChange);
    EXPECT_EQ(cart.stored->items.size(), 1u);
    EXPECT_TRUE(ctl.canSave());
    EXPECT_TRUE(printers.tickets.empty());
}

TEST_F(OrderMenuTest, ASaveTheServerDidNotAnswerSaysItWaitsOnTheDevice) {
    openNew();
    add(padThai);
    // The upload call still takes place and does not throw. The order counts as saved, so the
    // ticket is printed and only the message and its colour differ from a normal save.
    sender.unreachable = true;
    saveNow();
    ASSERT_EQ(sender.uploads.size(), 1u);
    // Not the success of an upload: the order is kept here and goes up when the server answers.
    EXPECT_EQ(spies.lastMessage(), loc.translate("order_saved_waiting"));
    EXPECT_NE(spies.lastMessage(), loc.translate("success") + QStringLiteral(" !"));
    EXPECT_EQ(spies.messages.last().at(0).value<QColor>(), AppShell::orange());
    EXPECT_FALSE(ctl.canSave()) << "kept as saved: the queue uploads it";
    EXPECT_EQ(printers.tickets.size(), 1u) << "the kitchen still gets its ticket";

    // Back online: an answered save is a success again.
    sender.unreachable = false;
    ctl.cartStep(0, true);
    saveNow();
    EXPECT_EQ(spies.lastMessage(), loc.translate("success") + QStringLiteral(" !"));
}

// While the server is down the ticket holds only what the kitchen has not had: the reference is
// the newest version this device sent (the queued one), else the lines as saved or opened here,
// never an empty order that would print every earlier dish again.
TEST_F(OrderMenuTest, ATicketDuringAnOutageHoldsOnlyWhatTheKitchenHasNotHad) {
    // Turns a ticket into texts such as "Pad Thai x1", so that names and quantities are compared
    // in one go.
    const auto lines = [](const std::vector<CartItem>& ticket) {
        QStringList out;
        for (const CartItem& l : ticket)
            out << QString::fromStdString(l.name) + QStringLiteral(" x") + QString::number(l.qty);
        return out;
    };
    struct Case {
        const char* what;
        bool savedHere;  // else opened as an order the server already had
    };
    for (const Case& c : {Case{"saved on this screen first", true}, Case{"opened as a saved order", false}}) {
        SCOPED_TRACE(c.what);
        // The fakes live as long as the test, so the second case would otherwise start with the
        // orders, queue and tickets of the first.
        sender.server.clear();
        sender.queued.clear();
        sender.unreachable = false;
        printers.tickets.clear();
        if (c.savedHere) {
            openNew();
            add(padThai);
            add(juice);
            saveNow();
            ASSERT_EQ(printers.tickets.size(), 1u);
            // The first ticket, with both dishes, has gone to the kitchen. Clearing it lets the
            // counts below start at the outage in both cases.
            printers.tickets.clear();
        } else {
            Order saved = makeOrder(40, makeTable(5, "T5"), "active");
            saved.items = {savedLine(padThai, 1, 10), savedLine(juice, 1, 11)};
            // The server has to know this order as well, so that the case begins with both lines
            // already saved.
            sender.server[saved.id] = saved;
            open(saved);
        }
        ASSERT_GT(cart.order->id, 0);

        sender.unreachable = true;
        // Pad Thai goes from 1 to 2, and the ticket has the one that is new. Measured against an
        // empty order it would say 2 and list the juice too.
        ctl.cartStep(0, true);
        saveNow();
        EXPECT_EQ(spies.lastMessage(), loc.translate("order_saved_waiting"));
        ASSERT_EQ(printers.tickets.size(), 1u);
        EXPECT_EQ(lines(printers.tickets[0]), QStringList{QStringLiteral("Pad Thai x1")});

        // A second save still offline: measured against the queued version.
        add(juice);
        saveNow();
        ASSERT_EQ(printers.tickets.size(), 2u);
        EXPECT_EQ(lines(printers.tickets[1]), QStringList{QStringLiteral("Juice x1")});

        // The server answers again before the queue has taken the order up.
        sender.unreachable = false;
        // From 2 to 3. The reference must be the queued version, because the server's own copy
        // still has 1 and would give a ticket for 2.
        ctl.cartStep(0, true);
        saveNow();
        ASSERT_EQ(printers.tickets.size(), 3u);
        EXPECT_EQ(lines(printers.tickets[2]), QStringList{QStringLiteral("Pad Thai x1")});
        // The answered save carries the whole order, so the queued version must be gone; uploaded
        // later, it would put old quantities back.
        EXPECT_TRUE(sender.queued.empty());
    }
}

TEST_F(OrderMenuTest, AFailedTicketSaysWithoutPrint) {
    printers.prints = false;
    openNew();
    add(padThai);
    saveNow();
    EXPECT_EQ(spies.lastMessage(), loc.translate("Without_print"));
    EXPECT_FALSE(ctl.canSave()) << "the order is saved all the same";
}

TEST_F(OrderMenuTest, ASecondSaveWhileOneRunsIsRefused) {
    openNew();
    add(padThai);
    bool hold = true;
    // Keeps the upload waiting for as long as hold is true. It refers to a local variable, so the
    // save has to finish before the test ends.
    sender.holdUpload = [&] { return hold; };
    // save starts the work and returns, whereas runSave would be run to its end and leave no
    // moment in which a second call could overlap.
    ctl.save();
    EXPECT_TRUE(ctl.saving());
    ctl.save();
    ctl.save();
    hold = false;
    ASSERT_TRUE(spinUntil([&] { return !ctl.saving(); }));
    // The condition is never met, so this simply lets events run for 50 ms. A second save that had
    // been put off and not refused would show up in the counts.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(sender.uploads.size(), 1u);
    EXPECT_EQ(printers.tickets.size(), 1u);
}

TEST_F(OrderMenuTest, WithoutAPrinterTheUserChoosesToSaveWithoutATicket) {
    // No printer is set up, so save asks before it uploads. true goes on without a ticket, while
    // false opens the printer settings and leaves the order unsaved.
    printers.saved = false;
    openNew();
    add(padThai);
    ctl.save();
    ASSERT_EQ(last().kind, QStringLiteral("noPrinter"));
    EXPECT_EQ(last().args.value("buttonKey").toString(), QStringLiteral("order_without_ticket"));
    answerLast(true);
    ASSERT_TRUE(spinUntil([&] { return !ctl.saving(); }));
    EXPECT_EQ(sender.uploads.size(), 1u);
    EXPECT_TRUE(printers.tickets.empty());
    EXPECT_EQ(sender.notes.size(), 1u);

    add(padThai);
    ctl.save();
    answerLast(false);
    EXPECT_FALSE(ctl.saving());
    EXPECT_EQ(spies.lastPush(), QStringLiteral("PrinterSettingScreen"));
    EXPECT_EQ(sender.uploads.size(), 1u);
}

TEST_F(OrderMenuTest, UndoRestoresTheOpenedOrder) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10)};
    // Undo of an order known to the server reads it from there, so the fake needs this copy.
    sender.server[40] = o;
    open(o);
    add(juice);
    ctl.cartStep(0, true);
    ctl.undo();
    ASSERT_TRUE(spinUntil([&] { return !ctl.busy(); }));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].qty, 2);
    EXPECT_FALSE(ctl.canSave());
    EXPECT_EQ(cart.stored->items.size(), 1u) << "the server's copy is written as the working copy";

    // A local order only goes back to how it was opened.
    openNew();
    // No wait is needed here: an order with no server copy is restored from the reference copy
    // within the call.
    ctl.undo();
    EXPECT_EQ(spies.lastMessage(), loc.translate("done"));
}

TEST_F(OrderMenuTest, ClearingFromTheMenuUploadsAServerOrderButNotALocalOne) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10)};
    sender.server[40] = o;
    // The same clearing for a local order and a server order. Only the second must be uploaded,
    // with no lines, since the server would otherwise keep the old ones.
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known);
        sender.uploads.clear();
        if (known)
            open(o);
        else {
            openNew();
            add(padThai);
        }
        ctl.more();
        ASSERT_EQ(last().kind, QStringLiteral("single"));
        const QStringList keys = last().args.value("keys").toStringList();
        // Entry "3" is offered only while the order is local. The tests answer by key, so the
        // order of entries may differ from their numbers.
        EXPECT_EQ(keys, known ? (QStringList{"1", "2", "6"}) : (QStringList{"1", "2", "6", "3"}));
        answerLast(QStringLiteral("6"));
        ASSERT_EQ(last().kind, QStringLiteral("confirm"));
        EXPECT_EQ(last().args.value("key").toString(), QStringLiteral("clearMsg"));
        answerLast(true);
        spinUntil([&] { return !ctl.saving(); });
        EXPECT_EQ(sender.uploads.size(), known ? 1u : 0u);
        if (known) {
            EXPECT_TRUE(sender.uploads[0].items.empty());
        }
        EXPECT_TRUE(items().empty());
    }
}

TEST_F(OrderMenuTest, MovingKeepsTheOrderForTheFloorPlan) {
    openNew();
    add(padThai);
    ctl.moveTable();
    ASSERT_EQ(last().kind, QStringLiteral("changeTable"));
    // A negative answer means that no table change was chosen, so the screen stays open.
    answerLast(-1);
    EXPECT_EQ(spies.pops.size(), 0);
    ctl.moveTable();
    answerLast(1);
    EXPECT_EQ(spies.pops.size(), 1);
    // Leaving the screen normally empties the cart. Here the order has to survive the pop, because
    // the move is finished elsewhere.
    EXPECT_TRUE(cart.order.has_value());
}

TEST_F(OrderMenuTest, LeavingDropsTheDocumentsOfAnEmptyNewOrderOnly) {
    struct Case {
        const char* name;
        bool addLine;
        std::string comment;
        bool deleted;
    };
    // Either a line or a comment is enough to keep the order. Only when both are missing are its
    // stored copies deleted.
    for (const Case& c : {Case{"empty", false, "", true}, Case{"with a line", true, "", false},
                          Case{"with a comment", false, "Khun Lek", false}}) {
        SCOPED_TRACE(c.name);
        cart.calls.clear();
        open(Order::init(-1, makeTable(5, "T5", 1, c.comment), "Main hall"));
        if (c.addLine) add(padThai);
        ctl.leave();
        EXPECT_EQ(cart.calls.contains(QStringLiteral("deleteLocalCopies -1")), c.deleted);
        // Held in all three cases: the cart lets go of the order on leaving, whether or not the
        // stored copies remain.
        EXPECT_FALSE(cart.order.has_value());
    }
    EXPECT_EQ(spies.pops.size(), 3);
}

TEST_F(OrderMenuTest, BackFollowsTheLayout) {
    openNew();
    add(padThai);
    // Portrait with the menu shown: back shows the cart; with the cart shown it leaves.
    ctl.showMenu();
    ctl.back();
    EXPECT_TRUE(ctl.cartShown());
    EXPECT_EQ(spies.pops.size(), 0);
    // Landscape: from the items back to the categories, then out.
    ctl.setLandscape(true);
    runTask(ctl.runChooseCategory(0));
    ctl.back();
    // Mode 0 is the list of categories, the same mode the menu returns to after an item is added.
    EXPECT_EQ(ctl.menuMode(), 0);
    EXPECT_EQ(spies.pops.size(), 0);
    ctl.back();
    EXPECT_EQ(spies.pops.size(), 1);
}

TEST_F(OrderMenuTest, ACouponOnAServerOrderIsPatched) {
    Order o = makeOrder(40, makeTable(5, "T5"), "active");
    o.items = {savedLine(padThai, 2, 10)};
    open(o);
    // The last number is the kind of discount: with 1 the value is a percentage, so Half takes 50
    // % of 2 * 60 = 120 and leaves 60.
    catalog.couponList = {Coupon{"Ten off", "TEN", 10, 0}, Coupon{"Half", "HALF", 50, 1}};
    ctl.chooseCoupon();
    ASSERT_TRUE(spinUntil([&] { return !dialogs.empty(); }));
    answerLast(QStringLiteral("1"));
    ASSERT_TRUE(spinUntil([&] { return !sender.patches.empty(); }));
    // A coupon sends just the two parts it changes and not the whole order, so other unsaved edits
    // are not uploaded with it.
    EXPECT_EQ(sender.patches[0], (std::vector<std::string>{"pricing", "coupon"}));
    EXPECT_DOUBLE_EQ(cart.order->pricing.total, 60);
    EXPECT_EQ(ctl.report().value("couponName").toString(), QStringLiteral("Half"));
    // The cart lists the bill's rows as the slip prints them: 120 of lines, half of it off, 60.
    const ShopSetting setting = backend.shop->setting;
    // Calculated here from the same order and settings, so the cart's rows are compared with the
    // slip's row by row, as formatted text.
    const MoneyRows slip = moneyRows(*cart.order, setting, setting.services_charge_enable != 0);
    const QVariantList rows = ctl.report().value("rows").toList();
    ASSERT_EQ(rows.size(), qsizetype(slip.rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].toMap().value("value").toString(),
                  QString::fromStdString(
                      moneyText(fromSatang(slip.rows[std::size_t(i)].satang), backend.shop->currencySymbol)))
            << i;
    EXPECT_EQ(rows.front().toMap().value("value").toString(),
              QString::fromStdString(moneyText(120, backend.shop->currencySymbol)));
    // Removing is a second patch. The wait is for a count of 2, as the first patch is still in the
    // list.
    ctl.removeCoupon();
    ASSERT_TRUE(spinUntil([&] { return sender.patches.size() == 2; }));
    EXPECT_EQ(cart.order->coupon.code, "");
}

TEST_F(OrderMenuTest, SearchFindsDishesOfEveryLoadedCategory) {
    openNew();
    ctl.setSearchOn(true);
    ctl.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(ctl.cardRows().rowCount(), 3) << "spaces filter nothing";
    // Capitals do not matter, and the search looks at items only: the category Curries would match
    // too, but just Green curry is listed.
    ctl.setSearchText(QStringLiteral("CUR"));
    ASSERT_EQ(ctl.cardRows().rowCount(), 1);
    EXPECT_EQ(ctl.cardRows().rows()[0].value("label").toString(), QStringLiteral("Green curry"));
    ctl.setSearchText(QStringLiteral("pad"));
    // Row 0 now refers to the search result and not to the first category. The dish can be added
    // without opening its category.
    ctl.tapCard(0, 1);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].name, "Pad Thai");
}

}  // namespace
}  // namespace pos::test
