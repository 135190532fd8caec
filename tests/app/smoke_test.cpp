// Loads every screen in English, Thai and Khmer on the offscreen platform, fails on any QML
// warning, and writes a picture of each under the build folder (app-screens/<lang>/); and opens
// every screen of the screen table in each language.

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdlib>

#include "app/back_office/sales_tax_service.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/qr_code_item.h"
#include "app/common/screens.h"
#include "app/common/singletons.h"
#include "app/ordering/order_menu_controller.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_controller.h"
#include "app/printers/printer_setup_service.h"
#include "app/settings/settings_service.h"
#include "app/shell/login_controller.h"
#include "support/fake_backend.h"
#include "support/fake_floor.h"
#include "support/fake_kitchen.h"
#include "support/fake_ordering.h"
#include "support/fake_payments.h"
#include "support/fake_printer_setup.h"
#include "support/fake_sales_tax.h"
#include "support/fake_settings.h"
#include "support/screen_scope.h"
#include "support/wait.h"

namespace pos::test {
namespace {

void fillKitchen(FakeKitchen& kitchen, const FakeBackend& b) {
    // The user and shop come from the backend, so fillShop must have run before this.
    kitchen.user = b.user;
    kitchen.shop = b.shop;
    Kitchen k;
    k.id = 1;
    k.shopId = 1;
    // Three orders mix Thai and English names, with and without notes, so the kitchen screen is
    // drawn with both scripts and with lines of different length.
    k.orders = {
        makeKitchenOrder(11, 0, {makeKitchenItem(1, "ผัดไทย"), makeKitchenItem(2, "ต้มยำกุ้ง", 0, 1, "ไม่เผ็ด")}),
        makeKitchenOrder(12, 0, {makeKitchenItem(3, "Som Tam", 0, 0, "no peanuts")}, 7, "VIP"),
        makeKitchenOrder(13, 1, {makeKitchenItem(4, "Khao Pad", 0, 1)})};
    kitchen.kitchenAnswer = k;
}

// Gives the backend a user, shop and session order, and the floor its areas and tables. The other
// fill functions build on it, so it runs first.
void fillShop(FakeBackend& b, FakeFloor& floor) {
    b.user = makeUser(kKds);
    b.shop = makeShop();
    b.queued = 2;
    b.refused = 1;
    floor.areaList = {Area{10, "ห้องอาหาร"}, Area{20, "Garden"}, Area{30, "ชั้น 2"}};
    // Makes T1 to T24 with ids 101 to 124, all in area 10; the other two areas stay empty. Every
    // third table gets 1 as its third argument and every fifth a comment, so T3 has the first, T5
    // the second and T15 both.
    for (int i = 1; i <= 24; ++i)
        floor.tables[10].push_back(
            makeTable(100 + i, "T" + std::to_string(i), i % 3 == 0 ? 1 : 0, i % 5 == 0 ? "วันเกิด" : ""));
    // Table 103 is T3 from the loop above, here with a comment that the floor's own T3 does not
    // have.
    Order o = makeOrder(42, makeTable(103, "T3", 1, "วันเกิด"));
    CartItem line;
    line.name = "ผัดกะเพรา";
    line.qty = 2;
    line.note = "ไข่ดาว";
    o.items = {line};
    // The total is written by hand, since this order never goes through updateTotal as the one in
    // fillMenu does.
    o.pricing.total = 140;
    b.order = o;
}

// A menu of Thai, Khmer and English names, long enough to wrap, and an order with saved and
// unsaved lines, a coupon and a note.
void fillMenu(FakeCart& cart, FakeCatalog& catalog, FakeBackend& b) {
    // Reads through b.shop, so fillShop must have set the shop already.
    b.shop->currency = "THB";
    // Has to be set before updateTotal below, which works out the order from these settings.
    b.shop->setting.vat_exclude = 1;
    // Builds one menu item. Items sold by option are given a price of 0 and carry their prices in
    // the options, as 103 does with 60 for either choice.
    const auto item = [](std::int64_t id, std::int64_t cat, std::string name, double price, std::int64_t type,
                         std::int64_t coupon, std::vector<ItemOption> options = {}) {
        CategoryItem it;
        it.id = id;
        it.categoryId = cat;
        it.name = std::move(name);
        it.price = price;
        it.productType = type;
        it.chkcoupon = coupon;
        it.desc = "ผัดกับซอสมะขาม ถั่วลิสง และไข่ / stir-fried with tamarind sauce";
        it.options = std::move(options);
        return it;
    };
    catalog.categoryList = {Category{1, "อาหารจานเดียว", "Dishes", ""}, Category{2, "ต้ม แกง", "Dishes", ""},
                            Category{3, "ភេសជ្ជៈ Drinks", "Products", ""}};
    // Items are stored under their category's id. Categories 1 and 3 get some; category 2 has
    // none.
    catalog.items[1] = {item(101, 1, "ผัดไทยกุ้งสด", 120, 0, 1), item(102, 1, "ข้าวผัดปู", 150, 0, 1),
                        item(103, 1, "กะเพราหมูสับไข่ดาว ราดข้าว พิเศษ", 0, 2, 0, {{1, "หมู", 60}, {2, "ไก่", 60}}),
                        item(104, 1, "Khao Man Gai with extra ginger sauce", 70, 0, 0)};
    catalog.items[3] = {item(301, 3, "ชาไทยเย็น", 0, 1, 1, {{8, "แก้วใหญ่", 45}, {7, "แก้วเล็ก", 35}}),
                        item(302, 3, "តែទឹកដោះគោ", 40, 0, 1)};
    catalog.reasons = {"ลูกค้าเปลี่ยนใจ", "ทำผิดเมนู"};
    catalog.userList = {makeUser(kStaff, 1), makeUser(kCashier, 2)};
    // Same order number and table as the session order from fillShop, so both describe order 42 on
    // T3.
    Order o = Order::init(42, makeTable(103, "T3", 1, "วันเกิด"), "ห้องอาหาร");
    o.status = "active";
    // The first line is marked kLineUpdate and the next two kLineChange, which gives the cart both
    // kinds of line to draw.
    CartItem saved = CartItem::fromCatItem(catalog.items[1][0], "ไม่ใส่ถั่ว", 1);
    saved.qty = 2;
    saved.status = kLineUpdate;
    CartItem fresh = CartItem::fromCatItem(catalog.items[1][2], "เผ็ดมาก", 2);
    // Item 103 has no price of its own, so its option is set before the total is worked out.
    fresh.setOptionsStatus(1, true, 2);
    fresh.status = kLineChange;
    CartItem drink = CartItem::fromCatItem(catalog.items[1][3], "", 3);
    drink.status = kLineChange;
    o.items = {saved, fresh, drink};
    o.coupon = Coupon{"ลด 10%", "TEN", 10, 1};
    // Comes after the lines and the coupon are in place; a line or coupon added later would not be
    // in the total.
    o.updateTotal(b.shop->setting);
    cart.order = o;
    cart.shop = b.shop->setting;
}

struct Screen {
    const char* name;
    bool root;                     // replaces the stack, else pushed
    const char* dialog = nullptr;  // objectName-less dialogs are opened through the shell
};

// The parameter is the language code, passed to setlang and, in the first test, also used as the
// name of the picture folder.
class SmokeTest : public ::testing::TestWithParam<const char*> {};

// The fakes and the application singletons every smoke test registers, filled with a shop.
struct SmokeWorld {
    // The order of the steps matters: fillShop gives the backend its user and shop, fillMenu then
    // changes that shop, and the settings and kitchen fakes take both from the backend afterwards.
    explicit SmokeWorld(const QString& lang) {
        // The floor gets a pointer to the backend's order, not the order itself, so an order put
        // into the backend later in a test is what the floor sees too.
        floor.sessionOrder = &backend.order;
        fillShop(backend, floor);
        loc.setlang(lang);
        shell.setImmersive(false);
        // The singletons are given addresses of this object's members, so the world must outlive
        // the QML engine that uses them. Both tests ensure this by creating the engine in an inner
        // block.
        AppSingletons::set(&backend, &shell, &loc);
        SessionState::set(&backend.state);
        FloorService::set(&floor);
        fillMenu(cart, catalog, backend);
        OrderingServices::set(&services);
        PaymentServices::set(&paymentServices);
        SalesTax::set(&salesTax);
        PrinterSetup::set(&printerSetup);
        settings.user = backend.user;
        settings.shop = backend.shop;
        SettingsServices::set(&settingsServices);
        fillKitchen(kitchenService, backend);
        KitchenService::set(&kitchenService);
    }

    // Declaration order is part of the design: the shell takes the address of loc, and each
    // service object takes the addresses of fakes declared above it. Since destruction runs
    // backwards, a user goes before what it points to.
    FakeBackend backend;
    FakeFloor floor;
    AppLocalizations loc{QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")};
    AppShell shell{&loc};
    FakeCart cart;
    FakeCatalog catalog;
    FakeSender sender;
    FakePrinters printers;
    OrderingServices services{&cart, &catalog, &sender, &printers};
    FakePayments payments;
    PaymentServices paymentServices{&payments};
    FakeSalesTax salesTaxService;
    // Also takes the backend's state, one more reason for the backend to be the first member.
    SalesTax salesTax{&salesTaxService, &backend.state};
    FakePrinterSetup setup;
    PrinterSetup printerSetup{&setup};
    FakeSettings settings;
    SettingsServices settingsServices{&settings};
    FakeKitchen kitchenService;
};

// Walks one window through the screens twice, first at the size it opens with and then at phone
// size, taking a picture at each stop. Dialogs are opened by emitting the controllers' signals
// directly, so no real order or payment has to lead up to them. Warnings are gathered throughout
// and checked once at the end.
TEST_P(SmokeTest, EveryScreenLoadsWithoutWarnings) {
    const QString lang = QString::fromLatin1(GetParam());
    SmokeWorld world(lang);
    FakeBackend& backend = world.backend;
    AppLocalizations& loc = world.loc;
    AppShell& shell = world.shell;
    FakeCart& cart = world.cart;

    // Declared outside the engine's block, so it is still there while the engine is destroyed, and
    // warnings raised by the teardown count as well.
    ScreenScope scope;
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
        // An engine that fails to load its file has no root object, so a broken Main.qml stops the
        // test here.
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);

        const QString dir = QStringLiteral(QPOS_BINARY_DIR "/app-screens/") + lang;
        QDir().mkpath(dir);
        // Waits, takes a picture of the window and saves it under the given name. The picture is
        // returned so that a caller can also check the colour of single pixels.
        const auto shoot = [&](const QString& name) {
            // The condition is never true, so this is a fixed wait of 350 ms that still lets
            // events run.
            spinUntil([] { return false; }, 350);  // let bindings, images and animations settle
            const QImage picture = window->grabWindow();
            EXPECT_FALSE(picture.isNull()) << name.toStdString();
            picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
            return picture;
        };
        // Offscreen, Qt Quick draws with its software renderer: filled bars and buttons must
        // show their colour there too (white labels on them would be unreadable otherwise).
        const auto near = [](QColor a, QColor b) {
            // Adds up the differences of the three channels and accepts a sum below 24:
            // differences of 10, 8 and 5 make 23 and pass, three of 8 make 24 and fail.
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <
                   24;
        };

        // The splash screen first; with no saved token it goes on to the login screen.
        shoot(QStringLiteral("01-splash"));
        // The call to checkNewVersion is the sign that the splash screen has done its part. The
        // login picture is taken after it, or it could still show the splash.
        ASSERT_TRUE(spinUntil([&] { return backend.calls.contains(QStringLiteral("checkNewVersion")); }));
        shoot(QStringLiteral("02-login"));

        // The large pass must come first: it uses the size the window opened with, and nothing
        // restores that size after the phone pass has shrunk it.
        const std::vector<std::pair<QString, int>> sizes = {{QStringLiteral("large"), 0},
                                                            {QStringLiteral("phone"), 1}};
        for (const auto& [label, small] : sizes) {
            if (small) {
                window->setWidth(412);
                window->setHeight(860);
            }
            // Replaces the whole stack, so the second pass does not start on top of the kitchen
            // screen that ended the first.
            shell.routePushAndRemoveUntil(Screens::Login);
            shoot(QStringLiteral("03-login-") + label);
            if (!small) {
                // The login screen makes its cash shift dialog when it first opens it (the
                // navigator keeps one of its own).
                const auto saveButtons = [&] {
                    // Counts the dialogs by their save button, hidden ones included, so the
                    // navigator's own dialog is part of the number from the start.
                    return window->findChildren<QQuickItem*>(QStringLiteral("shiftSave")).size();
                };
                const auto before = saveButtons();
                auto* login = window->findChild<LoginController*>();
                ASSERT_TRUE(login);
                // Emitted by hand in place of a sign-in to a shop that needs an open cash shift.
                emit login->cashShiftRequired();
                QQuickItem* save = nullptr;
                // More than one button can have this name, so the visible one is taken; it belongs
                // to the dialog that has just opened.
                ASSERT_TRUE(spinUntil([&] {
                    for (auto* b : window->findChildren<QQuickItem*>(QStringLiteral("shiftSave")))
                        if (b->isVisible()) save = b;
                    return save != nullptr;
                }));
                // Exactly one more than before shows that the login screen made a dialog of its
                // own and did not open the navigator's.
                EXPECT_EQ(saveButtons(), before + 1);
                // The button's top left corner is mapped to window coordinates and must lie inside
                // the window, which catches a dialog placed off the screen.
                const QPointF at = save->mapToScene(QPointF(0, 0));
                EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(at))
                    << at.x() << "," << at.y();
                shoot(QStringLiteral("03-login-cash-shift"));
                QTest::keyClick(window, Qt::Key_Escape);
                // Waits for the dialog to be gone before the next screen replaces the login
                // screen.
                EXPECT_TRUE(spinUntil([&] { return !save->isVisible(); }));
            }
            shell.routePushAndRemoveUntil(Screens::Update);
            shoot(QStringLiteral("04-update-") + label);
            shell.push(Screens::StaffScan);
            shoot(QStringLiteral("05-scan-") + label);
            shell.routePushAndRemoveUntil(Screens::FloorPlan);
            shoot(QStringLiteral("06-floorplan-") + label);

            // The order menu, its views and every dialog it opens.
            const Order opened = *cart.order;
            shell.push(Screens::OrderMenu, {{QStringLiteral("tableComment"), QStringLiteral("วันเกิด")}});
            auto* menu = window->findChild<OrderMenuController*>(QStringLiteral("orderMenuController"));
            ASSERT_TRUE(menu);
            // Nothing is drawn or chosen until the controller reports state 1; the payment
            // controller further down is awaited in the same way.
            ASSERT_TRUE(spinUntil([&] { return menu->state() == 1; }));
            const QImage order = shoot(QStringLiteral("14-menu-") + label);
            if (!small) {
                // Samples a point three pixels in from the right and top edges, which has to fall
                // on the app bar. If the renderer left the bar unfilled, the colour would be far
                // from the expected blue.
                const QColor bar = order.pixelColor(order.width() - 3, 3);
                EXPECT_TRUE(near(bar, QColor(QStringLiteral("#1565c0")))) << bar.name().toStdString();
            }
            menu->chooseCategory(0);
            shoot(QStringLiteral("15-menu-items-") + label);
            menu->selectLine(1);
            shoot(QStringLiteral("16-item-sheet-") + label);
            menu->showCart();
            shoot(QStringLiteral("17-cart-") + label);
            // Opens one kind of dialog, takes its picture and closes it. The kind has to be a name
            // that dialogNamed knows, as its result is used without a check.
            const auto dialog = [&](const char* kind, QVariantMap args, const QString& name) {
                // The signal is found by its name and argument types at run time. The types in
                // Q_ARG must therefore be spelled as the signal declares them, or no match is
                // found and no dialog opens.
                QMetaObject::invokeMethod(
                    menu, "dialogRequested", Q_ARG(int, 9000),
                    Q_ARG(pos::Dialogs::Dialog, *dialogNamed(QString::fromLatin1(kind))),
                    Q_ARG(QVariantMap, args));
                shoot(name + QLatin1Char('-') + label);
                QTest::keyClick(window, Qt::Key_Escape);
                // A short wait lets the Escape key take effect, so that the next dialog does not
                // open over this one.
                spinUntil([] { return false; }, 50);
            };
            // The labels come from the language under test. Labels and keys are matched by
            // position, so both lists need the same length, here four.
            const QStringList spicy = {loc.translate("spicy3"), loc.translate("spicy2"),
                                       loc.translate("spicy1"), loc.translate("spicy0")};
            const QStringList keys = {"0", "1", "2", "3"};
            dialog("single", {{"title", "กะเพรา"}, {"labels", spicy}, {"keys", keys}},
                   QStringLiteral("18-single"));
            dialog("multi", {{"title", "ต้มยำ"}, {"labels", spicy}, {"keys", keys}},
                   QStringLiteral("19-multi"));
            dialog("cards",
                   {{"title", loc.translate("staff")},
                    {"labels", QStringList{"สมชาย", "Dara", "សុខា"}},
                    {"keys", QStringList{"0", "1", "2"}}},
                   QStringLiteral("20-cards"));
            dialog("reason",
                   {{"titleKey", "delete_item"}, {"reasons", QStringList{"ลูกค้าเปลี่ยนใจ", "ทำผิดเมนู"}}},
                   QStringLiteral("21-reason"));
            dialog("confirm", {{"key", "clearMsg"}}, QStringLiteral("22-confirm"));
            dialog("note", {{"text", "ใบเสร็จในนามบริษัท"}}, QStringLiteral("23-note"));
            dialog("number", {{"title", "ผัดไทยกุ้งสด"}, {"value", 107.0}, {"exVat", true}},
                   QStringLiteral("24-number"));
            dialog("changeTable", {}, QStringLiteral("25-change-table"));
            dialog("noPrinter", {{"buttonKey", "order_without_ticket"}}, QStringLiteral("26-no-printer"));
            dialog("printerError", {}, QStringLiteral("27-printer-error"));
            dialog("orderList", {}, QStringLiteral("28-order-list"));
            shell.pop();

            // The payment screen with a cash method chosen, its dialogs, the portrait keypad,
            // and the confirmation page.
            backend.order = cart.order;
            // The backend has just been given the menu's order, so the payment screen works on its
            // three lines and coupon and not on the single line from fillShop.
            shell.push(Screens::Payment);
            auto* pay = window->findChild<PaymentController*>(QStringLiteral("paymentController"));
            ASSERT_TRUE(pay);
            ASSERT_TRUE(spinUntil([&] { return pay->state() == 1; }));
            shoot(QStringLiteral("29-payment-") + label);
            // Same steps as the menu's helper, but the signal belongs to the payment controller,
            // which handles its own dialogs.
            const auto payDialog = [&](const char* kind, QVariantMap args, const QString& name) {
                QMetaObject::invokeMethod(
                    pay, "dialogRequested", Q_ARG(int, 9000),
                    Q_ARG(pos::Dialogs::Dialog, *dialogNamed(QString::fromLatin1(kind))),
                    Q_ARG(QVariantMap, args));
                shoot(name + QLatin1Char('-') + label);
                QTest::keyClick(window, Qt::Key_Escape);
                spinUntil([] { return false; }, 50);
            };
            payDialog("single",
                      {{"title", loc.translate("paymentmethod")},
                       {"labels", QStringList{"Cash", "OnlinePayments"}},
                       {"keys", QStringList{"0", "1"}}},
                      QStringLiteral("30-payment-method"));
            payDialog(
                "reason",
                {{"titleKey", "close_without_payment"}, {"reasons", QStringList{"ลูกค้าเปลี่ยนใจ", "ทำผิดเมนู"}}},
                QStringLiteral("31-payment-reason"));
            payDialog("noPrinter", {{"buttonKey", "close_without_print"}},
                      QStringLiteral("32-payment-no-printer"));
            payDialog("preview", {}, QStringLiteral("33-payment-preview"));
            // Shows the QR page once with plain text and once with a finished picture, both made
            // from the same data.
            for (const bool picture : {false, true}) {
                // A QR drawn here, and a picture as the bank sends it (a QR in PNG).
                QString data = QStringLiteral(
                    "00020101021229370016A000000677010111011300668123456785303764540"
                    "6124.005802TH6304413E");
                if (picture) {
                    // The code is drawn at size 300, written as PNG into memory and turned into
                    // base64 text, because the page receives its data as a string in both forms.
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    QrCode::render(data, 300).save(&buffer, "PNG");
                    data = QString::fromLatin1(png.toBase64());
                }
                // The picture flag tells the page how to read data, so it has to agree with the
                // branch above.
                emit pay->qrPageRequested({{"data", data},
                                           {"picture", picture},
                                           {"showMarkAsPaid", true},
                                           {"receiptMode", true},
                                           {"checkMode", -1},
                                           {"remaining", 0.0}});
                // The name has to differ between the two rounds, or the second picture would
                // overwrite the first.
                shoot(QString::fromLatin1(picture ? "37-qr-picture-" : "37-qr-text-") + label);
                QTest::keyClick(window, Qt::Key_Escape);
                spinUntil([] { return false; }, 50);
            }
            pay->key(QStringLiteral("5"));  // the placeholder method: the selector flashes red
            shoot(QStringLiteral("34-payment-warning-") + label);
            // The keypad is opened for the phone pass alone, and closed again before the screen is
            // left.
            if (small) {
                pay->openKeypad();
                shoot(QStringLiteral("35-payment-keypad-") + label);
                pay->closeKeypad();
            }
            shell.pop();
            // The two tax screens are each pushed and popped again, so the stack is back where it
            // was before the payment screen.
            shell.push(Screens::SalesTaxReport);
            shoot(QStringLiteral("39-sales-tax-") + label);
            shell.pop();
            shell.push(Screens::TaxInvoice);
            shoot(QStringLiteral("38-tax-invoice-") + label);
            shell.pop();
            shell.routePushAndRemoveUntil(Screens::ConfirmPage);
            shoot(QStringLiteral("36-confirm-page-") + label);
            // Puts back the order saved before the menu was opened, so the phone pass starts from
            // the same cart whatever the screens did to it.
            cart.order = opened;
            shell.push(Screens::Settings);
            shoot(QStringLiteral("08-settings-") + label);
            shell.routePushAndRemoveUntil(Screens::Kitchen);
            const QImage kitchen = shoot(QStringLiteral("09-kitchen-") + label);
            if (!small) {
                auto* viewSwitch = window->findChild<QQuickItem*>(QStringLiteral("viewSwitch"));
                ASSERT_TRUE(viewSwitch);
                // Takes a point 6 pixels in from the switch's left edge, at half its height. At
                // that spot the switch's own fill should show.
                const QPointF inside = viewSwitch->mapToScene(QPointF(6, viewSwitch->height() / 2));
                const QColor fill = kitchen.pixelColor(inside.toPoint());
                // The expected colour is read from the switch itself, so a change of theme needs
                // no change here; the check is that the fill is really painted.
                EXPECT_TRUE(near(fill, viewSwitch->property("color").value<QColor>()))
                    << fill.name().toStdString();
            }
            shell.alertError(loc.translate(QStringLiteral("please_check_your_internet_connection")),
                             loc.translate(QStringLiteral("cannot_connect_to_internet")),
                             loc.translate("OK"));
            shoot(QStringLiteral("10-alert-") + label);
        }
        // These last steps concern the shell and not one screen, so they run once, after both
        // passes. The window still has the phone size by then.
        shell.reportFailure(QStringLiteral("a screen failed"));
        shoot(QStringLiteral("11-error-panel"));
        // Comes after the error panel's picture and brings the application back from the failure
        // just reported.
        shell.restartApp();
        shoot(QStringLiteral("12-restarted"));
        shell.showScaffoldMessage(AppShell::green(),
                                  loc.translate(QStringLiteral("your_connection_is_online")), 2000);
        shoot(QStringLiteral("13-message"));
    }
    // Compared with an empty list, not just its size, so a failure prints the warnings themselves.
    EXPECT_EQ(scope.warnings(), QStringList());
}

// Every screen of the screen table opens the way the table says (a root replaces the stack and
// carries its route's name, the others go on top) and shows its own file, without a warning.
TEST_P(SmokeTest, EveryScreenOfTheTableOpensWithoutWarnings) {
    // Goes through screenTable() and not a list of its own, so a screen added to the table is
    // tested without a change here.
    SmokeWorld world(QString::fromLatin1(GetParam()));
    // Gives the session the filled order, so that the screens that show an order have one with
    // lines when they open.
    world.backend.order = world.cart.order;
    ScreenScope scope;
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        QObject* stack = nullptr;
        // The stack is found by its class name at run time, so its C++ type is not needed here.
        for (auto* item : window->findChildren<QQuickItem*>())
            if (item->inherits("QQuickStackView")) stack = item;
        ASSERT_TRUE(stack);
        // Read anew at each call, since the current item changes with each screen opened.
        const auto top = [&] { return stack->property("currentItem").value<QQuickItem*>(); };
        // The splash screen is the first, and goes on by itself to the login screen.
        ASSERT_TRUE(top() && qmlContext(top()));
        EXPECT_EQ(qmlContext(top())->baseUrl(), screenInfo(Screens::Splash).url());
        // The loop must wait for this: the splash screen's own move to the login screen could
        // otherwise replace the screen being checked.
        ASSERT_TRUE(
            spinUntil([&] { return world.backend.calls.contains(QStringLiteral("checkNewVersion")); }));

        for (const ScreenInfo& screen : screenTable()) {
            // Already checked above, and opening it again would set off its own move to another
            // screen in the middle of the loop.
            if (screen.screen == Screens::Splash) continue;
            SCOPED_TRACE(screen.name);
            // Taken before the screen opens, as a pushed screen is expected to add exactly one:
            // from 1 to 2, and back to 1 after the pop.
            const int depth = stack->property("depth").toInt();
            if (screen.route)
                world.shell.routePushAndRemoveUntil(screen.screen);
            else
                world.shell.push(screen.screen);
            spinUntil([] { return false; }, 100);
            QQuickItem* page = top();
            ASSERT_TRUE(page);
            ASSERT_TRUE(qmlContext(page));
            // The base address of the page's context is the QML file it was made from, which shows
            // that the table's entry led to its own file.
            EXPECT_EQ(qmlContext(page)->baseUrl(), screen.url());
            if (screen.route) {
                // A depth of 1 proves that the earlier screens were removed and not just covered.
                EXPECT_EQ(stack->property("depth").toInt(), 1);
                // The name is a slash and the route's number, so a route with the value 3 gives
                // "/3".
                EXPECT_EQ(page->objectName(), QStringLiteral("/%1").arg(int(*screen.route)));
            } else {
                EXPECT_EQ(stack->property("depth").toInt(), depth + 1);
                // Takes the screen off again, so pushed screens do not pile up and the next one is
                // measured from the same depth.
                world.shell.pop();
                spinUntil([] { return false; }, 50);
            }
            // Checked inside the loop, so that a failure is reported with the name of the screen
            // that caused it.
            EXPECT_EQ(world.shell.failure(), QString());
        }
    }
    EXPECT_EQ(scope.warnings(), QStringList());
}

// Runs both tests once for each code, six runs in all. The codes are handed to setlang as they
// are, so each has to be one the language files know. No name generator is given, so the runs end
// in /0, /1 and /2, in this order.
INSTANTIATE_TEST_SUITE_P(Languages, SmokeTest, ::testing::Values("en", "th", "kh"));

}  // namespace
}  // namespace pos::test
