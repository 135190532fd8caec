#pragma once

// The order menu: one order (currentOrder) edited and sent. It holds every decision of the
// menu side (categories, items, the item sheet) and of the cart side (lines, quantity steps,
// coupon, the report block, the buttons), and the road of save and send: the server's copy as
// "before", the upload, the staff notification when food changed, the kitchen ticket of the
// changed lines. The lines and the catalogue are in order_menu_controller.cpp; the dialogs,
// save and send, reload and undo, coupon, staff, comments, moving and leaving in
// order_menu_controller_actions.cpp.
//
// Dialogs are asked for through ScreenController::ask (common/dialogs.h): Single, Multi, Cards,
// Reason, Confirm, Note, Number, ChangeTable, NoPrinter; OrderList and PrinterError are shown.

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/screen_controller.h"
#include "app/common/session.h"
#include "app/common/session_state.h"
#include "app/ordering/cart_service.h"
#include "app/ordering/catalog_service.h"
#include "app/ordering/order_sender.h"
#include "app/ordering/printer_service.h"

namespace pos {

class OrderMenuController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // Session values and the connection watch.
    Q_PROPERTY(pos::Backend* backend MEMBER backend_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::CartService* cart MEMBER cart_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::CatalogService* catalog MEMBER catalog_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::OrderSender* sender MEMBER sender_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::PrinterService* printers MEMBER printers_ NOTIFY wiringChanged)

    // state (ScreenController): Failed when the categories could not be loaded.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // 0 category grid, 1 items of the chosen category, 2 the item sheet of the chosen line.
    Q_PROPERTY(int menuMode READ menuMode NOTIFY changed)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY changed)
    Q_PROPERTY(bool itemsFailed READ itemsFailed NOTIFY changed)
    // The category cards, and the item cards (a category's items or search results); each has its
    // own grid, so adding an item (which goes back to the categories) rebuilds neither.
    Q_PROPERTY(QAbstractItemModel* categoryCards READ categoryCards CONSTANT)
    Q_PROPERTY(QAbstractItemModel* cards READ cards CONSTANT)
    Q_PROPERTY(bool categoriesShown READ categoriesShown NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool searchOn READ searchOn WRITE setSearchOn NOTIFY changed)
    Q_PROPERTY(int selectedLine READ selectedLine NOTIFY changed)
    Q_PROPERTY(QVariantMap sheet READ sheet NOTIFY changed)
    Q_PROPERTY(QVariantMap report READ report NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
    Q_PROPERTY(int totalQty READ totalQty NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool markedZero READ markedZero NOTIFY changed)
    Q_PROPERTY(int addedMark READ addedMark NOTIFY changed)
    Q_PROPERTY(QString comment READ comment NOTIFY changed)
    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY changed)
    Q_PROPERTY(bool cartShown READ cartShown NOTIFY changed)
    // The cart panel's extra print button (one shop only).
    Q_PROPERTY(bool printButton READ printButton NOTIFY changed)

public:
    explicit OrderMenuController(QObject* parent = nullptr);
    ~OrderMenuController() override;

    QString title() const;
    int menuMode() const { return menuMode_; }
    QString categoryName() const;
    bool itemsFailed() const { return itemsFailed_; }
    QAbstractItemModel* categoryCards() { return &categoryCards_; }
    QAbstractItemModel* cards() { return &cards_; }
    bool categoriesShown() const { return categoriesShown_; }
    QAbstractItemModel* lines() { return &lines_; }
    // The cards on show: the categories or the item cards.
    const RowModel& cardRows() const { return categoriesShown_ ? categoryCards_ : cards_; }
    const RowModel& lineRows() const { return lines_; }
    QString searchText() const { return search_; }
    void setSearchText(const QString& text);
    bool searchOn() const { return searchOn_; }
    void setSearchOn(bool on);
    int selectedLine() const { return selected_; }
    QVariantMap sheet() const;
    QVariantMap report() const;
    bool canSave() const;
    bool hasLines() const;
    int totalQty() const;
    bool busy() const { return busy_; }
    bool saving() const { return saving_; }
    bool markedZero() const { return markedZero_; }
    int addedMark() const { return addedMark_; }
    QString comment() const { return comment_; }
    bool landscape() const { return landscape_; }
    void setLandscape(bool on);
    bool cartShown() const { return cartShown_; }
    bool printButton() const;
    // The reference copy: the order as opened or last saved.
    const Order& referenceOrder() const { return tmpOrder_; }
    std::optional<Order> order() const;

    // Opening: reference copy, connection timer, merge of the working copy, categories.
    void start() override;
    void stop() override;
    Q_INVOKABLE void retry();

    // Menu side.
    Q_INVOKABLE void chooseCategory(int index);
    // A tap (mode 1) or a long press (mode 2) on the card at `row` of `cards`.
    Q_INVOKABLE void tapCard(int row, int mode);
    Q_INVOKABLE void showCategories();
    Q_INVOKABLE void retryItems() { chooseCategory(categoryIndex_); }
    Q_INVOKABLE void setMenuMode(int mode);
    // The item sheet of the selected line.
    Q_INVOKABLE void sheetStep(bool isAdd);
    Q_INVOKABLE void removeSelected();
    Q_INVOKABLE void setSheetNote(const QString& text);
    Q_INVOKABLE void setSheetOption(int index, bool value);
    Q_INVOKABLE void editSheetPrice();

    // Cart side.
    Q_INVOKABLE void selectLine(int index);
    Q_INVOKABLE void cartStep(int index, bool isAdd);
    Q_INVOKABLE void save();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void chooseCoupon();
    Q_INVOKABLE void removeCoupon();
    Q_INVOKABLE void more();
    Q_INVOKABLE void chooseStaff();
    Q_INVOKABLE void saveComment(const QString& text);
    Q_INVOKABLE void clearComment() { saveComment(QStringLiteral(" ")); }
    Q_INVOKABLE void checkBill();
    Q_INVOKABLE void printOrderList();
    Q_INVOKABLE void print();

    // Screen.
    Q_INVOKABLE void showMenu();
    Q_INVOKABLE void showCart();
    Q_INVOKABLE void moveTable();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void back();
    // A horizontal drag ended; `velocity` in logical pixels per event, positive to the right.
    Q_INVOKABLE void swipe(double velocity);

    // The steps behind the taps, awaitable for tests.
    QCoro::Task<> open();
    QCoro::Task<> runReloadCategories();
    QCoro::Task<> runSave();
    QCoro::Task<> runReload(bool undo);
    QCoro::Task<> runChooseCategory(int index);
    QCoro::Task<> runSaveComment(QString text, bool asReceiptNote, bool quiet);
    QCoro::Task<> runSetCoupon(std::optional<Coupon> coupon);

    void setTapLockMs(int ms) { tapLockMs_ = ms; }
    void setWatchInterval(int ms) { watch_.setInterval(ms); }

signals:
    void wiringChanged();
    void changed();

private:
    // The remove reasons, then the reason chosen; nothing when none was chosen.
    QCoro::Task<std::optional<QString>> askReason(QString titleKey);
    bool edit(const CartService::Edit& op);
    void refresh();
    void rebuildCards();
    void rebuildLines();
    void recomputeGrouped();
    void runCanSaveRule();
    void setBusy(bool on);
    QString word(const char* key) const;
    QString money(double value) const;
    QString optionLabel(const ItemOption& option) const;
    void message(const QColor& color, const QString& text, int ms = 500);

    void addItem(const CategoryItem& item, int mode);
    void addPlain(const CategoryItem& item, int mode);
    // An item with choices: a product's one option, or a dish's spicy level and options.
    QCoro::Task<> runAddItem(CategoryItem item, int mode);
    // An item with several sets of options: one choice dialog per set (one-of or any-of as the
    // set says), in the item's order; the chosen option positions, or nothing when one was
    // dismissed.
    QCoro::Task<std::optional<QStringList>> askOptionSets(CategoryItem item);
    void addWithOptions(const CategoryItem& item, const std::string& note, const QStringList& keys, int mode);
    QStringList optionLabels(const CategoryItem& item) const;
    static QStringList optionKeys(const CategoryItem& item);
    QCoro::Task<> runSheetStepWithReason(QString titleKey, bool isAdd, bool back);
    QCoro::Task<> runCartStepWithReason(int index);
    QCoro::Task<> runEditPrice(int index, QString name, double price);
    QCoro::Task<> runChooseCoupon();
    QCoro::Task<> runMore();
    QCoro::Task<> runChooseStaff();
    QCoro::Task<> runPrint(Order grouped);
    QCoro::Task<> runMoveTable();
    void sheetQuantityStep(bool isAdd, bool backToSaved);
    void cartQuantityStep(int index, bool isAdd);
    void afterLineRemoved();
    void clearAndMaybeSave();
    QCoro::Task<> upload(Order previous, bool withTicket);

    QPointer<Backend> backend_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    QPointer<CartService> cart_;
    QPointer<CatalogService> catalog_;
    QPointer<OrderSender> sender_;
    QPointer<PrinterService> printers_;

    Order tmpOrder_;
    std::vector<CartItem> grouped_;
    std::vector<Category> categories_;
    std::vector<CategoryItem> items_;
    // What each row of the cards on show stands for: a category index or an item.
    struct Card {
        int category = -1;
        CategoryItem item;
    };
    std::vector<Card> shownCards_;
    bool categoriesShown_ = true;
    RowModel categoryCards_;
    RowModel cards_;
    RowModel lines_;
    int menuMode_ = 0;
    int categoryIndex_ = -1;
    std::int64_t categoryId_ = -1;
    bool itemsFailed_ = false;
    QString search_;
    bool searchOn_ = false;
    int selected_ = -1;
    std::optional<CartItem> selectedCopy_;
    QString sheetNote_;
    int addedMark_ = -1;
    bool cartShown_ = true;
    bool landscape_ = false;
    bool canSave_ = false;
    bool busy_ = false;
    bool saving_ = false;
    bool markedZero_ = false;
    bool started_ = false;
    bool stopped_ = false;
    bool swipeReady_ = true;
    QString comment_;
    int tapLockMs_ = 500;
    QElapsedTimer lastReasonDialog_;
    QTimer watch_;
};

}  // namespace pos
