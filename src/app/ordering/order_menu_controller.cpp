/*
 * Runs the screen that edits the session's current order: category and item grids, the sheet of
 * one line, and the cart list. open() keeps a reference order in tmpOrder_, merges the cached copy
 * into the current order and loads the categories. Line changes go through edit(), since order()
 * hands out a copy; the callers then bring grouped_ and canSave_ up to date as needed. refresh()
 * comes last: it repairs the selection, rebuilds the rows and emits changed(). Coroutines test
 * their Life token after a wait before they touch members again.
 */
#include "app/ordering/order_menu_controller.h"

#include <algorithm>

#include <QDateTime>
#include <QLoggingCategory>

#include "app/common/connection_watch.h"
#include "app/common/money_row_list.h"
#include "core/format.h"
#include "core/money_rows.h"

Q_LOGGING_CATEGORY(lcMenu, "qpos.ordermenu")

namespace pos {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
// A decimal number as the lines show it: 240 as 240.0.
QString plainDecimal(double v) {
    // Two decimals are written first, then trailing zeros go until one decimal is left: 12.50
    // becomes 12.5, while 12.00 stops at 12.0.
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QLatin1String(".0"))) s.chop(1);
    return s;
}
// Puts `line` on the order as a new line (always on a long press), or raises the last equal line
// by one; either way the line counts as changed.
void addOrRaise(Order& o, CartItem line, bool newLine, bool savedLinesToo, const EditContext& ctx) {
    // A negative index means that no equal line was found.
    const auto at = o.getLastSameItemIndexFromId(line.id, line, savedLinesToo);
    if (at < 0 || newLine) {
        line.editStatus(kLineChange, ctx.now);
        o.addCartItem(std::move(line), ctx);
    } else {
        CartItem& existing = o.items[std::size_t(at)];
        // The raised line gets kLineChange even if it was saved before, so runCanSaveRule() sees
        // the order as different.
        existing.editQty(existing.qty + 1, ctx.now);
        existing.editStatus(kLineChange, ctx.now);
    }
    // Both branches change what the order costs, so the totals are worked out once, after either
    // of them.
    o.updateTotal(ctx.shop);
}
}  // namespace

// cards_ copies its roles from categoryCards_, so categoryCards_ has to be declared before it in
// the class: members are initialised in declaration order. Both grids therefore take rows with the
// same keys.
OrderMenuController::OrderMenuController(QObject* parent)
    : ScreenController(parent),
      categoryCards_({QStringLiteral("label"), QStringLiteral("kind"), QStringLiteral("type"),
                      QStringLiteral("picture"), QStringLiteral("badge"), QStringLiteral("couponMark"),
                      QStringLiteral("itemId"), QStringLiteral("soldOut")}),
      cards_(categoryCards_.roles()),
      lines_({QStringLiteral("name"), QStringLiteral("detail"), QStringLiteral("qty"),
              QStringLiteral("price"), QStringLiteral("saved"), QStringLiteral("noCoupon"),
              QStringLiteral("selected")}) {
    watch_.setInterval(3000);
    // The first tick after stop() ends the timer here; open() clears the flag and starts it again.
    connect(&watch_, &QTimer::timeout, this, [this] {
        if (stopped_) {
            qCDebug(lcMenu) << "#OMT is Stop";
            watch_.stop();
            return;
        }
        // Both pointers are dereferenced for the check, so a tick without either of them does
        // nothing.
        if (backend_ && shell_)
            watchConnection(*backend_, *shell_, QStringLiteral("cannot_connect_to_internet"),
                            QStringLiteral("please_check_your_internet_connection"));
    });
}

OrderMenuController::~OrderMenuController() {
    // Harmless when the screen has already stopped, because stop() returns early the second time.
    stop();
}

// Gives a copy, or nullopt without a cart or a current order. Changing the copy does not change
// the session's order; that takes edit().
std::optional<Order> OrderMenuController::order() const {
    return cart_ ? cart_->currentOrder() : std::nullopt;
}

QString OrderMenuController::word(const char* key) const {
    // Without a shell the key itself is shown, so a text is never missing altogether.
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// The one money text of the screens and slips ("1,234.50 ฿").
QString OrderMenuController::money(double value) const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return qs(moneyText(value, shop ? shop->currencySymbol : std::string()));
}

// The tab parts the name from the currency and price within one label; without a shop the price
// stands alone.
QString OrderMenuController::optionLabel(const ItemOption& option) const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return qs(option.name) + QStringLiteral(" \t") + (shop ? qs(shop->currency) : QString()) +
           qs(numberFormat2Digit(option.price));
}

void OrderMenuController::message(const QColor& color, const QString& text, int ms) {
    if (shell_) shell_->showScaffoldMessage(color, text, ms);
}

void OrderMenuController::setBusy(bool on) {
    // An unchanged value emits nothing, so bindings are not evaluated again for no reason.
    if (busy_ == on) return;
    busy_ = on;
    emit changed();
}

// The way by which this controller changes lines. It returns false without an order or when the
// change throws; the exception is logged and goes no further, so callers that ignore the result
// carry on and redraw.
bool OrderMenuController::edit(const CartService::Edit& op) {
    if (!cart_ || !cart_->currentOrder()) return false;
    try {
        cart_->edit(op);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcMenu) << e.what();
        return false;
    }
}

// Opening --------------------------------------------------------------------------------

void OrderMenuController::start() {
    // The flag is set only once the cart and the catalog are there, so a call made too early does
    // not use up the one start.
    if (started_ || !cart_ || !catalog_) return;
    started_ = true;
    run(open(), "opening the order");
}

void OrderMenuController::stop() {
    // Called by the screen and by the destructor; the flag lets the clean-up run once per opening.
    if (stopped_) return;
    stopped_ = true;
    ScreenController::stop();
    if (cart_) cart_->clearImageCache();
    grouped_.clear();
}

QCoro::Task<> OrderMenuController::open() {
    // Opened again after leaving: the controller lives again.
    stopped_ = false;
    ScreenController::start();
    const Life life = this->life();
    started_ = true;
    const auto current = order();
    if (!current) {
        setState(Failed);
        emit changed();
        co_return;
    }
    // Taken before the merge, so lines that the cached copy adds make the order longer than its
    // reference and count as something to save. cartStep() and the removal steps also compare
    // against this order.
    tmpOrder_ = Order::reNew(*current);
    // The table with id 1 shows the note of the bill; other tables show the comment of the table.
    comment_ = qs(current->table.id == 1 ? current->notebill : current->table.comment);
    watch_.start();
    CartService* cart = cart_;
    // The merge works on a copy of the order. Its result becomes the current order only if the
    // screen is still alive after the wait.
    Order merged = co_await cart->mergeFromCache(*current);
    if (!life) co_return;
    cart->setCurrentOrder(std::move(merged));
    co_await runReloadCategories();
}

// Shared by open() and retry(), so a retry loads the categories again without repeating the merge
// or replacing the reference order.
QCoro::Task<> OrderMenuController::runReloadCategories() {
    const Life life = this->life();
    CatalogService* catalog = catalog_;
    std::vector<Category> loaded;
    bool failed = false;
    try {
        loaded = co_await catalog->categories();
    } catch (const std::exception& e) {
        qCDebug(lcMenu) << e.what();
        // The handler only notes the failure: the Life test below has to come before any member is
        // touched.
        failed = true;
    }
    if (!life) co_return;
    if (failed) {
        setState(Failed);
        emit changed();
        co_return;
    }
    categories_.clear();
    // Dishes come before Products, each in the order they were loaded, and other types are left
    // out. Loaded as Products A, Dishes B, Products C, the list becomes B, A, C.
    for (const char* type : {"Dishes", "Products"})
        for (const Category& c : loaded)
            if (c.type == type) categories_.push_back(c);
    setState(Ready);
    // The grouped lines and the save rule are worked out before refresh(), whose changed() makes
    // the view read them.
    recomputeGrouped();
    runCanSaveRule();
    refresh();
}

void OrderMenuController::retry() {
    // The loading state is announced before the request starts, so the error view gives way at
    // once.
    setState(Loading);
    emit changed();
    run(runReloadCategories(), "loading the categories");
}

// Categories and cards --------------------------------------------------------------------

QString OrderMenuController::title() const {
    const auto o = order();
    // Without an order the title is empty; without an area name it is the table name alone, with
    // no dash.
    if (!o) return {};
    const QString table = qs(o->table.name);
    return o->areaName.empty() ? table : qs(o->areaName) + QStringLiteral(" - ") + table;
}

QString OrderMenuController::categoryName() const {
    // The index is -1 while no category is open, which gives an empty name.
    return categoryIndex_ >= 0 && categoryIndex_ < int(categories_.size())
               ? qs(categories_[std::size_t(categoryIndex_)].name)
               : QString();
}

void OrderMenuController::chooseCategory(int index) {
    // runChooseCategory() uses the index without a check of its own, so it has to be checked here.
    if (index < 0 || index >= int(categories_.size())) return;
    run(runChooseCategory(index), "loading the items");
}

QCoro::Task<> OrderMenuController::runChooseCategory(int index) {
    const Life life = this->life();
    menuMode_ = 1;
    // The old items go before the request, so the cards of the previous category do not stand
    // under the new name while it loads.
    items_.clear();
    categoryIndex_ = index;
    categoryId_ = categories_[std::size_t(index)].id;
    itemsFailed_ = false;
    refresh();
    // Kept to recognise a late answer: categoryId_ may name another category by the time the items
    // arrive.
    const std::int64_t id = categoryId_;
    CatalogService* catalog = catalog_;
    std::vector<CategoryItem> loaded;
    bool failed = false;
    try {
        loaded = co_await catalog->categoryItems(id);
    } catch (const std::exception& e) {
        qCDebug(lcMenu) << e.what();
        failed = true;
    }
    // If category 5 is tapped and then 7, the answer for 5 finds categoryId_ at 7 and is dropped.
    // showCategories() sets -1 and so drops a pending answer too.
    if (!life || categoryId_ != id) co_return;
    itemsFailed_ = failed;
    // After a failure the loaded list is empty, so the grid is cleared and itemsFailed_ tells this
    // apart from a category without items.
    items_ = std::move(loaded);
    refresh();
}

void OrderMenuController::showCategories() {
    // The search goes too; otherwise its text would still filter the categories shown next.
    search_.clear();
    searchOn_ = false;
    categoryIndex_ = -1;
    categoryId_ = -1;
    items_.clear();
    menuMode_ = 0;
    refresh();
}

void OrderMenuController::setMenuMode(int mode) {
    // Mode 0 is the category grid or the search results, 1 the items of a category and 2 the item
    // sheet. refresh() turns 2 back into 0 when no line is selected.
    menuMode_ = std::clamp(mode, 0, 2);
    refresh();
}

void OrderMenuController::setSearchText(const QString& text) {
    // A text handed back unchanged does not rebuild the cards.
    if (text == search_) return;
    search_ = text;
    refresh();
}

void OrderMenuController::setSearchOn(bool on) {
    if (on == searchOn_) return;
    searchOn_ = on;
    // Leaving the search drops its text, so the full grid returns; turning it on keeps what is
    // there.
    if (!on) search_.clear();
    refresh();
}

void OrderMenuController::rebuildCards() {
    // Emptied before the early return for the item sheet, so tapCard() finds no card while the
    // sheet is open, although both grids still hold their rows.
    shownCards_.clear();
    QString needle = search_;
    // Spaces are removed only to decide whether anything was typed: a text of two blanks filters
    // nothing. The match itself uses the text as typed, ignoring case.
    needle.remove(QLatin1Char(' '));
    const bool filtering = !needle.isEmpty();
    const auto matches = [&](const std::string& label) {
        return qs(label).contains(search_, Qt::CaseInsensitive);
    };
    if (menuMode_ == 2) return;  // the item sheet: both grids keep their rows for the way back
    // In mode 0 a typed text narrows the categories by name while the search is off, and replaces
    // them with matching items while it is on.
    categoriesShown_ = menuMode_ == 0 && !(searchOn_ && filtering);
    if (categoriesShown_) {
        for (int i = 0; i < int(categories_.size()); ++i)
            if (!filtering || matches(categories_[std::size_t(i)].name)) shownCards_.push_back({i, {}});
    } else {
        // A search from mode 0 looks through the items the catalog has cached; mode 1 uses the
        // open category. This is a copy, so sorting it and moving items out leaves items_ intact.
        std::vector<CategoryItem> source = menuMode_ == 0 && catalog_ ? catalog_->cachedItems() : items_;
        // Only the items of a category are sorted by name, equal names keeping their loaded order;
        // search results stay in the order of the cache.
        if (menuMode_ == 1)
            std::stable_sort(source.begin(), source.end(),
                             [](const CategoryItem& a, const CategoryItem& b) { return a.name < b.name; });
        for (CategoryItem& item : source)
            if (!filtering || matches(item.name)) shownCards_.push_back({-1, std::move(item)});
    }
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    QList<QVariantMap> rows;
    rows.reserve(qsizetype(shownCards_.size()));
    for (const Card& card : shownCards_) {
        // A card with an index of 0 or more is a category; item cards carry -1 and their own copy
        // of the item.
        if (card.category >= 0) {
            const Category& c = categories_[std::size_t(card.category)];
            rows.push_back({{QStringLiteral("label"), qs(c.name)},
                            {QStringLiteral("kind"), QStringLiteral("category")},
                            {QStringLiteral("type"), qs(c.type)},
                            {QStringLiteral("picture"), qs(c.imageUrl)},
                            {QStringLiteral("badge"), QString()},
                            {QStringLiteral("couponMark"), 0},
                            {QStringLiteral("itemId"), qlonglong(c.id)},
                            {QStringLiteral("soldOut"), false}});
        } else {
            const CategoryItem& it = card.item;
            // Judged at the moment the cards are built. addItem() tests again, because a card can
            // stand on the screen for a while.
            const bool soldOut = it.soldOut(QDateTime::currentSecsSinceEpoch());
            // Sold out wins over the price, and an item priced at 0 gets no badge.
            const QString badge =
                soldOut        ? word("sold_out")
                : it.price > 0 ? (shop ? qs(shop->currency) : QString()) + qs(numberFormat2Digit(it.price))
                               : QString();
            rows.push_back({{QStringLiteral("label"), qs(it.name)},
                            {QStringLiteral("kind"), QStringLiteral("item")},
                            {QStringLiteral("type"), QStringLiteral("Items")},
                            {QStringLiteral("picture"), qs(it.imageUrl)},
                            {QStringLiteral("badge"), badge},
                            {QStringLiteral("couponMark"), int(it.chkcoupon)},
                            {QStringLiteral("itemId"), qlonglong(it.id)},
                            {QStringLiteral("soldOut"), soldOut}});
        }
    }
    // The other grid keeps its rows, so going back to it is free.
    (categoriesShown_ ? categoryCards_ : cards_).setRows(std::move(rows));
}

void OrderMenuController::tapCard(int row, int mode) {
    if (row < 0 || row >= int(shownCards_.size())) return;
    // A copy, because adding the item ends in refresh(), which clears shownCards_ and would leave
    // a reference dangling.
    const Card card = shownCards_[std::size_t(row)];
    if (card.category >= 0) {
        // Mode 1 is a tap and 2 a long press; a category opens on a tap only.
        if (mode == 1) chooseCategory(card.category);
        return;
    }
    if (menuMode_ == 0 && mode != 1) return;  // search results in the grid take taps only
    // Adding leads back to mode 0, where a text left over from this list would filter the
    // categories. A search made from mode 0 keeps its text, so further results can be added.
    if (menuMode_ == 1) search_.clear();
    addItem(card.item, mode);
}

// Adding ----------------------------------------------------------------------------------

void OrderMenuController::addItem(const CategoryItem& item, int mode) {
    // Checked before any dialog, so no question is asked when there is no order to add to.
    if (!order()) return;
    // The shop marked it sold out for today in the back office.
    if (item.soldOut(QDateTime::currentSecsSinceEpoch())) {
        message(AppShell::red(), word("sold_out_cannot_add"), 2000);
        return;
    }
    // Types 2 and 3 go through the coroutine even without options, since a spicy level may be
    // asked; type 1 needs it only when it has options. The rest is added at once.
    if (item.productType == 2 || item.productType == 3 || (item.productType == 1 && !item.options.empty()))
        run(runAddItem(item, mode), "adding an item");
    else
        addPlain(item, mode);
}

// Asks one dialog per option set and gives the chosen keys of all sets in one list. Cancelling any
// of them gives nullopt, and the callers then add nothing. The item is taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<std::optional<QStringList>> OrderMenuController::askOptionSets(CategoryItem item) {
    const Life life = this->life();
    QStringList chosen;
    for (std::size_t g = 0; g < item.optionGroups.size(); ++g) {
        QStringList labels, keys;
        for (std::size_t i = 0; i < item.options.size(); ++i) {
            const std::int64_t og = item.options[i].group;
            // An option naming no listed set belongs to the first.
            const std::size_t in = og > 0 && std::size_t(og) < item.optionGroups.size() ? std::size_t(og) : 0;
            if (in != g) continue;
            labels << optionLabel(item.options[i]);
            // The key is the position in the item's whole option list, not within the set: if the
            // first set holds options 0 and 1, the second starts at key 2. The keys of several
            // sets can so be joined without clashing.
            keys << QString::number(i);
        }
        // A set without options is passed over instead of showing an empty dialog.
        if (keys.isEmpty()) continue;
        const std::string& setName = item.optionGroups[g].name;
        const QString title =
            setName.empty() ? qs(item.name) : qs(item.name) + QStringLiteral(" \u00b7 ") + qs(setName);
        const Dialog dialog = item.optionGroups[g].multiple ? Dialog::Multi : Dialog::Single;
        const Reply value = co_await ask(dialog, choiceArgs(title, labels, keys));
        if (!life || !value) co_return std::nullopt;
        // One choice comes back as a string and several as a list, so the type of the reply
        // decides how it is read.
        if (value->typeId() == QMetaType::QString)
            chosen << value->toString();
        else
            chosen << value->toStringList();
    }
    co_return chosen;
}

// Takes the item by value, since it waits for dialogs and sorts the options. A product goes
// through its sets or a single option; a dish may get a spicy note first. Leaving any dialog ends
// the whole addition before the order is touched.
QCoro::Task<> OrderMenuController::runAddItem(CategoryItem item, int mode) {
    const Life life = this->life();
    if (item.productType == 1 && !item.optionGroups.empty()) {
        const std::optional<QStringList> chosen = co_await askOptionSets(item);
        if (!life || !chosen) co_return;
        addWithOptions(item, "", *chosen, mode);
        co_return;
    }
    if (item.productType == 1) {
        // One option of a product, the cheapest first.
        std::stable_sort(item.options.begin(), item.options.end(),
                         [](const ItemOption& a, const ItemOption& b) { return a.price < b.price; });
        // Labels and keys are made after the sort, so key 0 is the cheapest option and indexes the
        // same sorted copy the line is built from.
        const QVariantMap args = choiceArgs(qs(item.name), optionLabels(item), optionKeys(item));
        const Reply key = co_await ask(Dialog::Single, args);
        if (!life || !key) co_return;
        const std::size_t i = std::size_t(key->toString().toInt());
        // A negative key turns into a huge unsigned number and is stopped here as well.
        if (i >= item.options.size()) co_return;
        edit([&](Order& o, const EditContext& ctx) {
            CartItem probe = CartItem::fromCatItem(item, "", ctx.now);
            // The option is set before the lookup, so the line that is compared or added already
            // carries the choice.
            probe.setOptionsStatus(i, true, ctx.now);
            addOrRaise(o, std::move(probe), mode == 2, false, ctx);
        });
        recomputeGrouped();
        menuMode_ = 0;
        refresh();
        co_return;
    }
    // A dish: the spicy level (when the shop asks it) as its note, then its options.
    std::string note;
    // The rows run from spicy3 down to spicy0 under the keys 0 to 3, so the third row has key 2
    // and gives spicy1. The note stores the word as shown, in the language of the shell.
    if (catalog_ && catalog_->showSpicy()) {
        static const char* const levels[] = {"spicy3", "spicy2", "spicy1", "spicy0"};
        QStringList labels, keys;
        for (int i = 0; i < 4; ++i) {
            labels << word(levels[i]);
            keys << QString::number(i);
        }
        const QVariantMap args = choiceArgs(word("spicy"), labels, keys);
        const Reply key = co_await ask(Dialog::Single, args);
        if (!life || !key) co_return;
        const int i = key->toString().toInt();
        if (i < 0 || i >= labels.size()) co_return;
        note = labels[i].toStdString();
    }
    // Stays empty for a dish without options, which is then added with its note alone.
    QStringList chosen;
    // Option sets come first; the single list is asked only when the item has none.
    if (!item.optionGroups.empty()) {
        const std::optional<QStringList> sets = co_await askOptionSets(item);
        if (!life || !sets) co_return;
        chosen = *sets;
    } else if (!item.options.empty()) {
        const QVariantMap args = choiceArgs(qs(item.name), optionLabels(item), optionKeys(item));
        // Type 3 allows several options at once, other dishes exactly one.
        const Dialog dialog = item.productType == 3 ? Dialog::Multi : Dialog::Single;
        const Reply value = co_await ask(dialog, args);
        if (!life || !value) co_return;
        if (value->typeId() == QMetaType::QString)
            chosen = QStringList{value->toString()};
        else
            chosen = value->toStringList();
    }
    addWithOptions(item, note, chosen, mode);
}

QStringList OrderMenuController::optionLabels(const CategoryItem& item) const {
    QStringList labels;
    for (const ItemOption& option : item.options) labels << optionLabel(option);
    return labels;
}

// Follows the same order as optionLabels(), so the key of a row is the index of its option.
QStringList OrderMenuController::optionKeys(const CategoryItem& item) {
    QStringList keys;
    for (std::size_t i = 0; i < item.options.size(); ++i) keys << QString::number(i);
    return keys;
}

void OrderMenuController::addPlain(const CategoryItem& item, int mode) {
    edit([&](Order& o, const EditContext& ctx) {
        // No dialog is needed here: mode 2 puts a new line on the order, another mode may raise an
        // equal one.
        addOrRaise(o, CartItem::fromCatItem(item, "", ctx.now), mode == 2, true, ctx);
    });
    recomputeGrouped();
    menuMode_ = 0;
    refresh();
}

void OrderMenuController::addWithOptions(const CategoryItem& item, const std::string& note,
                                         const QStringList& keys, int mode) {
    edit([&](Order& o, const EditContext& ctx) {
        CartItem line = CartItem::fromCatItem(item, note, ctx.now);
        std::vector<std::string> positions;
        for (const QString& k : keys) positions.push_back(k.toStdString());
        // The choices are marked on the new line before addOrRaise() looks for an equal one, so
        // the comparison sees them.
        CartOptionsToJson::setStatues(line.options, positions);
        addOrRaise(o, std::move(line), mode == 2, true, ctx);
    });
    recomputeGrouped();
    menuMode_ = 0;
    // The selection and its copy are cleared together, since an added line is marked through
    // addedMark_ instead.
    selected_ = -1;
    selectedCopy_.reset();
    // The mark is an index into grouped_, so the groups have to be rebuilt first. It names the
    // last group with the item's id, or -1 when there is none, as after a failed edit.
    addedMark_ = -1;
    for (std::size_t i = 0; i < grouped_.size(); ++i)
        if (grouped_[i].id == item.id) addedMark_ = int(i);
    refresh();
}

void OrderMenuController::recomputeGrouped() {
    const auto o = order();
    // Built from the order as it stands now, so it has to run again after a change of lines;
    // without an order or a cart it is empty.
    grouped_ = o && cart_ ? CartItemToJson::groupCartItemsById(o->items, cart_->editContext().now)
                          : std::vector<CartItem>{};
}

// The item sheet ---------------------------------------------------------------------------

void OrderMenuController::selectLine(int index) {
    const auto o = order();
    if (!o || index < 0 || index >= int(o->items.size())) return;
    selected_ = index;
    // The line as it was when the sheet opened; sheetStep() compares with it to see whether a step
    // leads back there.
    selectedCopy_ = o->items[std::size_t(index)];
    sheetNote_ = qs(selectedCopy_->note);
    markedZero_ = false;
    menuMode_ = 2;
    // In portrait the cart closes to make room for the sheet; in landscape it stays as it is.
    if (!landscape_) cartShown_ = false;
    refresh();
}

QVariantMap OrderMenuController::sheet() const {
    const auto o = order();
    // An empty map stands for no valid selection, and editSheetPrice() relies on that.
    if (!o || selected_ < 0 || selected_ >= int(o->items.size())) return {};
    const CartItem& line = o->items[std::size_t(selected_)];
    const auto user = session_ ? session_->currentUser() : std::nullopt;
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    // The price can be edited only by a user whose level is below kStaff, in a shop with the
    // manager override on. A missing user or shop means no.
    const bool priceEditable = user && user->level < kStaff && shop && shop->setting.manager_override == 1;
    QVariantList options;
    int chosen = -1;
    for (std::size_t i = 0; i < line.options.size() && chosen < 0; ++i)
        if (line.options[i].status) chosen = int(i);
    // One set: the radio group starts at the first chosen option (the first when none is).
    // Several sets: each row shows its own state, and a set's first row carries its name.
    const bool sets = !line.optionGroups.empty();
    for (std::size_t i = 0; i < line.options.size(); ++i) {
        const CartOption& op = line.options[i];
        const bool many = line.choosesMany(i);
        QString header;
        // A set's name goes on the row where the group differs from the row before: groups 0, 0, 1
        // give headers on the first and third rows.
        if (sets && (i == 0 || line.options[i - 1].group != op.group)) {
            // A group outside the list falls back to the first set, the same rule askOptionSets()
            // uses.
            const std::size_t g =
                op.group > 0 && std::size_t(op.group) < line.optionGroups.size() ? std::size_t(op.group) : 0;
            header = qs(line.optionGroups[g].name);
        }
        // With one set and nothing chosen, the first row has checked true but chosen false:
        // checked is what the radio group shows, chosen is the state in the order.
        options.push_back(QVariantMap{
            {QStringLiteral("name"), qs(op.name)},
            {QStringLiteral("price"), QStringLiteral("(") + money(op.price) + QStringLiteral(")")},
            {QStringLiteral("chosen"), op.status},
            {QStringLiteral("multi"), many},
            {QStringLiteral("checked"), many || sets ? op.status : int(i) == (chosen < 0 ? 0 : chosen)},
            {QStringLiteral("header"), header}});
    }
    // While the line is marked for zero the sheet shows 0, although the order still holds the line
    // with its quantity.
    return {{QStringLiteral("name"), qs(line.name)},
            {QStringLiteral("picture"), qs(line.imageUrl)},
            {QStringLiteral("total"),
             plainDecimal(line.getTotalPrice()) + QLatin1Char(' ') + (shop ? qs(shop->currency) : QString())},
            {QStringLiteral("priceEditable"), priceEditable},
            {QStringLiteral("desc"), qs(line.desc)},
            {QStringLiteral("unitPrice"), line.productType == 3 ? money(line.price) : QString()},
            {QStringLiteral("qty"), markedZero_ ? QStringLiteral("0") : QString::number(line.qty)},
            {QStringLiteral("multi"), line.productType == 3},
            {QStringLiteral("options"), options},
            {QStringLiteral("radio"), chosen < 0 ? 0 : chosen},
            {QStringLiteral("note"), sheetNote_}};
}

void OrderMenuController::sheetStep(bool isAdd) {
    const auto o = order();
    if (!o || !selectedCopy_ || selected_ < 0 || selected_ >= int(o->items.size())) return;
    const CartItem& now = o->items[std::size_t(selected_)];
    const CartItem& was = *selectedCopy_;
    const bool noteUnchanged = sheetNote_ == qs(was.note);
    // True when this step restores the quantity from the opening of the sheet, with the note
    // unchanged. Opened at 3 and now at 2, a plus gives 3 = 2 + 1. After a mark for zero, a plus
    // only lifts the mark, so the quantities have to be equal already.
    const bool back =
        isAdd ? (markedZero_ ? was.qty == now.qty : was.qty == now.qty + 1) && noteUnchanged && !was.isCache
              : now.qty == was.qty + 1 && noteUnchanged && !was.isCache;
    const bool saved = now.status == kLineUpdate;
    if (!isAdd && saved) {
        // Quick repeated taps within half a second would otherwise open a second reason dialog.
        if (lastReasonDialog_.isValid() && lastReasonDialog_.elapsed() < 500) return;
        lastReasonDialog_.start();
        run(runSheetStepWithReason(QStringLiteral("delete_item"), false, back), "asking a reason");
        return;
    }
    // Only a plus gets this far with a saved line, because the minus has returned above; it needs
    // a reason once kdsFinisted is 1.
    if (now.kdsFinisted == 1 && saved) {
        run(runSheetStepWithReason(QStringLiteral("edit_item"), isAdd, back), "asking a reason");
        return;
    }
    sheetQuantityStep(isAdd, back);
}

QCoro::Task<> OrderMenuController::runSheetStepWithReason(QString titleKey, bool isAdd, bool back) {
    const Life life = this->life();
    const std::optional<QString> reason = co_await askReason(titleKey);
    // Without a reason the line keeps its quantity and status.
    if (!life || !reason) co_return;
    sheetQuantityStep(isAdd, back);
}

// The quantity never falls below 1 here. From 2, a minus gives 1, the next minus only sets
// markedZero_, and a plus then clears the mark and leaves 1. Taking the line away is left to
// removeSelected().
void OrderMenuController::sheetQuantityStep(bool isAdd, bool backToSaved) {
    const int index = selected_;
    bool ruleDue = false;
    edit([&](Order& o, const EditContext& ctx) {
        if (index < 0 || index >= int(o.items.size())) return;
        CartItem& line = o.items[std::size_t(index)];
        // A step back to the opening state makes the line count as saved again; any other step
        // marks it as changed.
        line.editStatus(backToSaved ? kLineUpdate : kLineChange, ctx.now);
        if (isAdd) {
            if (markedZero_) {
                markedZero_ = false;
            } else {
                line.editQty(line.qty + 1, ctx.now);
                ruleDue = true;
            }
        } else if (line.qty < 2) {
            markedZero_ = true;
        } else {
            line.editQty(line.qty - 1, ctx.now);
            ruleDue = true;
        }
        o.updateTotal(ctx.shop);
    });
    // Runs after the edit, because the rule reads the current order again; it is due only when the
    // quantity really moved.
    if (ruleDue) runCanSaveRule();
    recomputeGrouped();
    refresh();
}

void OrderMenuController::removeSelected() {
    const int index = selected_;
    const Order reference = tmpOrder_;
    // If the edit fails, the sheet stays open with the line still selected.
    if (!edit([&](Order& o, const EditContext& ctx) {
            if (index < 0 || index >= int(o.items.size())) return;
            o.addSubtractQtyHandler(std::size_t(index), false, reference, ctx);
        }))
        return;
    afterLineRemoved();
}

void OrderMenuController::afterLineRemoved() {
    recomputeGrouped();
    markedZero_ = false;
    menuMode_ = 0;
    // A removal counts as a change even if the order is back at its opening number of lines; a
    // later runCanSaveRule() decides afresh.
    canSave_ = true;
    refresh();
}

void OrderMenuController::setSheetNote(const QString& text) {
    // selectLine() fills the note itself, so the same text coming back from the field must not
    // mark the line as changed.
    if (text == sheetNote_) return;
    sheetNote_ = text;
    const int index = selected_;
    canSave_ = true;
    edit([&](Order& o, const EditContext& ctx) {
        if (index < 0 || index >= int(o.items.size())) return;
        // The note does not enter the totals, so they are not worked out again here.
        o.items[std::size_t(index)].editNote(text.toStdString(), ctx.now);
        o.items[std::size_t(index)].editStatus(kLineChange, ctx.now);
    });
    refresh();
}

void OrderMenuController::setSheetOption(int optionIndex, bool value) {
    const int index = selected_;
    canSave_ = true;
    edit([&](Order& o, const EditContext& ctx) {
        if (index < 0 || index >= int(o.items.size())) return;
        CartItem& line = o.items[std::size_t(index)];
        line.editStatus(kLineChange, ctx.now);
        line.setOptionsStatus(std::size_t(optionIndex), value, ctx.now);
        // Options carry prices of their own, so switching one can change the total.
        o.updateTotal(ctx.shop);
    });
    recomputeGrouped();
    refresh();
}

void OrderMenuController::editSheetPrice() {
    const QVariantMap s = sheet();
    // The flag is also missing from an empty sheet, so past this test the order exists and
    // selected_ is a valid index.
    if (!s.value(QStringLiteral("priceEditable")).toBool()) return;
    const auto o = order();
    const int index = selected_;
    const double price = o->items[std::size_t(index)].price;
    run(runEditPrice(index, s.value(QStringLiteral("name")).toString(), price), "editing the price");
}

// The index is fixed before the dialog opens, so selecting another line meanwhile does not send
// the price there.
QCoro::Task<> OrderMenuController::runEditPrice(int index, QString name, double price) {
    const Life life = this->life();
    const QVariantMap args{
        {QStringLiteral("title"), name}, {QStringLiteral("value"), price}, {QStringLiteral("exVat"), true}};
    const Reply reply = co_await ask(Dialog::Number, args);
    if (!life || !reply) co_return;
    const double value = reply->toDouble();
    // A negative price is dropped without a message; 0 is accepted.
    if (value < 0) co_return;
    canSave_ = true;
    edit([&](Order& ord, const EditContext& ctx) {
        // Tested again because the order may have lost lines while the dialog was open.
        if (index < 0 || index >= int(ord.items.size())) return;
        CartItem& line = ord.items[std::size_t(index)];
        line.editStatus(kLineChange, ctx.now);
        line.setPrice(value, ctx.now);
        ord.updateTotal(ctx.shop);
    });
    refresh();
}

// The cart list --------------------------------------------------------------------------

void OrderMenuController::cartStep(int index, bool isAdd) {
    const auto o = order();
    if (!o || index < 0 || index >= int(o->items.size())) return;
    // A copy taken before the edits, used for the comparison, the log text and selectedCopy_.
    const CartItem line = o->items[std::size_t(index)];
    const bool saved = line.status == kLineUpdate;
    // Only saved lines ask for the tap lock; lines not saved yet can be stepped as fast as they
    // are tapped.
    if (saved && !lockFor(tapLockMs_)) return;
    selected_ = index;
    selectedCopy_ = line;
    // The first equal line of the order as it was opened; it stays empty for a line added since.
    std::optional<CartItem> reference;
    for (const CartItem& r : tmpOrder_.items)
        if (r.isEqual(line)) {
            reference = r;
            break;
        }
    // Writes to the order's log as an edit of its own, ahead of the quantity step, so the line's
    // name is noted even when the step removes it.
    const auto log = [this](const std::string& note) {
        edit([&](Order& ord, const EditContext& ctx) { ord.addLogDeleteItem(note, ctx.staff, ctx.now); });
    };
    if (isAdd) {
        log(line.name + " + 1");
        cartQuantityStep(index, true);
    } else if (saved && reference) {
        if (line.qty != reference->qty) return;
        // Taking from a saved line that was there at opening needs a reason; nothing changes until
        // one is given.
        run(runCartStepWithReason(index), "asking a reason");
    } else {
        log(line.name + " - 1");
        cartQuantityStep(index, false);
        runCanSaveRule();
        refresh();
    }
}

QCoro::Task<> OrderMenuController::runCartStepWithReason(int index) {
    const Life life = this->life();
    const std::optional<QString> reason = co_await askReason(QStringLiteral("edit_item"));
    if (!life || !reason) co_return;
    const std::string note = reason->toStdString();
    // The reason is logged in place of the name and step text that unsaved lines get.
    edit([&](Order& ord, const EditContext& ctx) { ord.addLogDeleteItem(note, ctx.staff, ctx.now); });
    cartQuantityStep(index, false);
}

void OrderMenuController::cartQuantityStep(int index, bool isAdd) {
    const auto o = order();
    if (!o || index < 0 || index >= int(o->items.size())) return;
    // Worked out before the edit: once the line is gone, the index names the line after it or none
    // at all.
    const bool removes = !isAdd && o->items[std::size_t(index)].qty <= 1;
    const Order reference = tmpOrder_;
    edit([&](Order& ord, const EditContext& ctx) {
        ord.addSubtractQtyHandler(std::size_t(index), isAdd, reference, ctx);
    });
    if (removes) {
        // The index would otherwise select whichever line moved up into its place.
        if (selected_ == index) selected_ = -1;
        afterLineRemoved();
        // afterLineRemoved() has already rebuilt the groups and the rows.
        return;
    }
    recomputeGrouped();
    runCanSaveRule();
    refresh();
}

void OrderMenuController::runCanSaveRule() {
    const auto o = order();
    if (!o) return;
    // An order opened with two lines and still holding two saved ones has nothing to save. A third
    // line makes the counts differ, and one line not at kLineUpdate is enough at equal counts.
    bool differs = o->items.size() != tmpOrder_.items.size();
    for (const CartItem& line : o->items) differs = differs || line.status != kLineUpdate;
    canSave_ = differs;
}

bool OrderMenuController::canSave() const {
    const auto o = order();
    // The flag covers the lines; the order's own isChange() can allow saving even when the flag is
    // false.
    return canSave_ || (o && o->isChange());
}

bool OrderMenuController::hasLines() const {
    const auto o = order();
    return o && !o->items.empty();
}

int OrderMenuController::totalQty() const {
    const auto o = order();
    return o ? int(o->getTotalQty()) : 0;
}

bool OrderMenuController::printButton() const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return shop && shop->id == 35;
}

void OrderMenuController::rebuildLines() {
    QList<QVariantMap> rows;
    const auto o = order();
    if (o) {
        rows.reserve(qsizetype(o->items.size()));
        for (std::size_t i = 0; i < o->items.size(); ++i) {
            const CartItem& line = o->items[i];
            // Options come first and the note after a dot, as in "Large · no ice"; with only one
            // of them there is no dot.
            QString detail = qs(line.getOptionName());
            if (!line.note.empty())
                detail += (detail.isEmpty() ? QString() : QStringLiteral(" · ")) + qs(line.note);
            // Row i stands for items[i], the same index selectLine() and cartStep() take, so the
            // rows must not be sorted or filtered here.
            rows.push_back({{QStringLiteral("name"), qs(line.name)},
                            {QStringLiteral("detail"), detail},
                            {QStringLiteral("qty"), int(line.qty)},
                            {QStringLiteral("price"), plainDecimal(line.getTotalPrice())},
                            {QStringLiteral("saved"), line.status == kLineUpdate},
                            {QStringLiteral("noCoupon"), line.chkcoupon == 0},
                            {QStringLiteral("selected"), int(i) == selected_}});
        }
    }
    lines_.setRows(std::move(rows));
}

QVariantMap OrderMenuController::report() const {
    const auto o = order();
    if (!o || !session_) return {};
    const auto shop = session_->currentShop();
    // Without a known shop the service charge counts as shown. The subtotal row follows the same
    // flag, and so do the slip rows below.
    const bool service = !shop || shop->setting.services_charge_enable != 0;
    // The coupon's code decides, not its name, so a coupon without a name still shows its
    // discount.
    const bool coupon = !o->coupon.code.empty();
    return {
        {QStringLiteral("couponName"), coupon ? qs(o->coupon.name) : QString()},
        {QStringLiteral("showSubtotal"), service},
        {QStringLiteral("subtotal"), money(o->pricing.subTotal)},
        {QStringLiteral("showDiscount"), coupon},
        {QStringLiteral("discount"), QStringLiteral("(") + qs(numberFormat2Digit(o->getDiscountAmount())) +
                                         QStringLiteral(") ") + (shop ? qs(shop->currency) : QString())},
        {QStringLiteral("showService"), service},
        {QStringLiteral("service"), money(o->pricing.services_charge)},
        {QStringLiteral("showVat"), shop && shop->setting.vat_exclude != 0},
        {QStringLiteral("vat"), money(o->pricing.vat)},
        {QStringLiteral("total"), money(o->pricing.total)},
        // The bill's rows as its slip prints them, each following from the one above to the total.
        {QStringLiteral("rows"),
         moneyRowList(moneyRows(*o, shop ? shop->setting : ShopSetting{}, service), o->coupon,
                      word("material_code"), shop ? shop->currencySymbol : std::string())},
        {QStringLiteral("training"), session_->training()}};
}

void OrderMenuController::refresh() {
    const auto o = order();
    // The selection is repaired before the rows are built, since they read menuMode_ and
    // selected_. With index 2 selected and two lines left, the selection is dropped and the sheet
    // closes.
    if (o && selected_ >= int(o->items.size())) {
        selected_ = -1;
        if (menuMode_ == 2) menuMode_ = 0;
    }
    // Covers a sheet asked for without a selected line, as setMenuMode(2) can do.
    if (menuMode_ == 2 && selected_ < 0) menuMode_ = 0;
    rebuildCards();
    rebuildLines();
    // Sent last, so the view reads rows and flags that already agree.
    emit changed();
}

void OrderMenuController::setLandscape(bool on) {
    if (on == landscape_) return;
    landscape_ = on;
    // No rows depend on the layout, so nothing is rebuilt; selectLine() reads the flag the next
    // time a line is opened.
    emit changed();
}

}  // namespace pos
