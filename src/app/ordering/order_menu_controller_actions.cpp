// The order menu's actions beyond editing lines: dialogs, save and send, reload and undo,
// clear, coupon, staff and comments, moving and leaving.

#include <QLoggingCategory>

#include "app/ordering/order_menu_controller.h"
#include "core/slips.h"

// Runs the order menu's longer actions, mostly as coroutines: a tap handler checks its guards and
// starts a task with run(), and the task asks a dialog or awaits a service before it changes the
// order and refreshes the screen. Local changes go through edit(), and a separate patch or a full
// save carries them to the server. tmpOrder_ is the order as opened or last saved; undo() restores
// it, and the save compares with it when no sent copy can be read. runSave decides whether a
// ticket is wanted and leaves the rest to upload. saving_ and busy_ stay set across awaits, so a
// new early exit has to release them.
Q_DECLARE_LOGGING_CATEGORY(lcMenu)

namespace pos {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

// Dialogs -------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> OrderMenuController::askReason(QString titleKey) {
    // Taken before the first suspension. The screen can go away while a dialog or the server is
    // awaited, so life is tested before members are used again.
    const Life life = this->life();
    CatalogService* catalog = catalog_;
    if (!catalog) co_return std::nullopt;
    QStringList reasons;
    try {
        reasons = co_await catalog->removeReasons();
    } catch (const std::exception& e) {
        // A failed read is only logged: the dialog is still asked, with an empty list of reasons.
        qCDebug(lcMenu) << e.what();
    }
    if (!life) co_return std::nullopt;
    // The first of equal reasons stays in place: A, B, A becomes A, B.
    reasons.removeDuplicates();
    const QVariantMap args{{QStringLiteral("titleKey"), titleKey}, {QStringLiteral("reasons"), reasons}};
    const Reply reply = co_await ask(Dialog::Reason, args);
    if (!life || !reply) co_return std::nullopt;
    const QString reason = reply->toString();
    // An empty answer counts as no choice, so callers have one case to test, the same as for a
    // dismissed dialog.
    if (reason.isEmpty()) co_return std::nullopt;
    co_return reason;
}

// Save and send -----------------------------------------------------------------------

void OrderMenuController::save() {
    // One save at a time: a tap while one runs is refused, never queued behind it.
    if (saving_ || !order()) return;
    run(runSave(), "saving the order");
}

// Finds what the kitchen already has, then passes it to upload with or without a ticket. The
// guards of save() are repeated because this task can also be awaited directly.
QCoro::Task<> OrderMenuController::runSave() {
    if (saving_ || !order() || !sender_ || !printers_) co_return;
    const Life life = this->life();
    // Set before the first co_await, so a second call stops at the guard while this one is
    // suspended. upload clears it on the paths where it takes over; the branch without a printer
    // clears it below.
    saving_ = true;
    menuMode_ = 0;
    setBusy(true);
    refresh();
    // Only the id of this copy is used. upload calls order() again after the awaits, so it sends
    // the order as it stands then.
    const Order current = *order();
    OrderSender* sender = sender_;
    // The ticket holds what the kitchen has not had: the difference from the newest version
    // sent (queued or on the server). When the server's copy cannot be read (the server down,
    // nothing queued), the lines as this screen last saved or opened them, which the kitchen
    // had too: an empty order there would print every earlier dish again.
    Order previous = tmpOrder_;
    bool fetched = false;
    try {
        previous = co_await sender->sentCopy(current.id);
        fetched = true;
    } catch (const std::exception& e) {
        qCDebug(lcMenu) << "sent copy not read before saving:" << e.what();
    }
    if (!life) co_return;
    // The reference copy is read again after the suspension, since the value taken before it may
    // be out of date.
    if (!fetched) previous = tmpOrder_;
    if (printers_->hasPrinter()) {
        co_await upload(previous, true);
        co_return;
    }
    const QVariantMap args{{QStringLiteral("buttonKey"), QStringLiteral("order_without_ticket")}};
    const Reply goOn = co_await ask(Dialog::NoPrinter, args);
    if (!life) co_return;
    // The dialog has three outcomes: true saves without a ticket, false releases the screen and
    // opens the printer settings, and no answer only releases the screen. In the last two nothing
    // is uploaded and the edits stay.
    if (goOn && goOn->toBool()) {
        co_await upload(previous, false);
        co_return;
    }
    saving_ = false;
    setBusy(false);
    if (goOn && shell_) shell_->push(Screens::PrinterSetting);
}

// Sends the current order, makes the answer the new state, then prints the difference from
// previous. The order is passed by value, so it lives in the coroutine across every suspension.
QCoro::Task<> OrderMenuController::upload(Order previous, bool withTicket) {
    const Life life = this->life();
    const auto current = order();
    CartService* cart = cart_;
    OrderSender* sender = sender_;
    PrinterService* printers = printers_;
    // Decided from the id before the upload, as the answer may carry another one: -3 gives
    // "created" in the notification, 12 gives "updated".
    const bool isNew = current && current->id < 0;
    Order saved;
    bool uploaded = true;
    // A missing order takes the same road as an upload that throws, so both release the flags and
    // show the same message.
    bool failed = !current;
    if (current) {
        try {
            // Named first: GCC 12 frees a temporary in a co_await call's arguments twice. A plain
            // copy: the sender writes the order to JSON once itself, a round trip here was extra.
            Order copy = *current;
            SavedOrder answer = co_await sender->upsertOrder(std::move(copy));
            saved = std::move(answer.order);
            // False is not a failure: the order was accepted but waits on this device. The steps
            // below still run and only the message differs.
            uploaded = answer.uploaded;
        } catch (const std::exception& e) {
            qCWarning(lcMenu) << "upload failed:" << e.what();
            failed = true;
        }
    }
    if (!life) co_return;
    // Leaves before the current order and tmpOrder_ are replaced, so the edits remain and the save
    // can be tried again.
    if (failed) {
        saving_ = false;
        setBusy(false);
        message(AppShell::red(), word("some_error_might_occured_please_try_again"), 2000);
        refresh();
        co_return;
    }
    // At table id 1 the receipt note serves as the shown comment; other tables use their own
    // comment. runSaveComment follows the same rule, so change both together.
    comment_ = qs(saved.table.id == 1 ? saved.notebill : saved.table.comment);
    Order merged = co_await cart->mergeFromCache(saved);
    if (!life) co_return;
    // The merged order becomes the one being edited and is the new side of both comparisons below,
    // while tmpOrder_ takes the plain answer.
    cart->setCurrentOrder(merged);
    const EditContext ctx = cart->editContext();
    // Staff are notified only when food lines differ from previous; saving a changed comment alone
    // sends nothing.
    if (!CartItemToJson::getDiffFoodItems(merged.items, previous.items, ctx.now).empty()) {
        const auto user = session_ ? session_->currentUser() : std::nullopt;
        const QString text = QStringLiteral("Order #%1 has been %2 by %3")
                                 .arg(saved.id)
                                 .arg(isNew ? QStringLiteral("created") : QStringLiteral("updated"))
                                 .arg(user ? qs(user->name) : QString());
        sender->postNotification(
            isNew ? QStringLiteral("New Order Created") : QStringLiteral("Order Updated"), text, 1);
    }
    if (uploaded)
        message(AppShell::green(), word("success") + QStringLiteral(" !"), withTicket ? 1000 : 500);
    else  // not a success the server saw: the order waits on this device
        message(AppShell::orange(), word("order_saved_waiting"), 3000);
    tmpOrder_ = saved;  // read from the answer already: no second round trip
    recomputeGrouped();
    runCanSaveRule();
    saving_ = false;
    setBusy(false);
    refresh();
    if (!withTicket) co_return;
    // The ticket goes out after the new state is shown: a slow printer never holds up editing.
    // What was taken off after it was sent goes on a ticket of its own, so the kitchen stops it.
    const auto change = CartItemToJson::splitForKitchen(
        CartItemToJson::getDiffItems(merged.items, previous.items, printers->printOrderTicket(), ctx.now));
    if (change.cook.empty() && change.cancel.empty()) co_return;
    bool printed = true;
    try {
        if (!change.cook.empty()) printed = co_await printers->printTicket(merged, change.cook);
        if (!change.cancel.empty()) {
            const QString title = QString::fromUtf8(kCancelTicketTitle);
            const bool cancelled = co_await printers->printTicket(merged, change.cancel, title);
            // Both tickets must succeed to count as printed. The result is joined after the second
            // call, so a false from the first does not skip the cancel ticket.
            printed = printed && cancelled;
        }
    } catch (const std::exception& e) {
        printed = false;
        qCWarning(lcMenu) << "ticket:" << e.what();
    }
    // Printing used only locals; message() belongs to the screen, so life is tested first.
    if (life && !printed) message(AppShell::orange(), word("Without_print"), 1000);
}

// Reload, undo, clear -----------------------------------------------------------------

void OrderMenuController::reload() {
    if (busy_) return;
    run(runReload(false), "reloading the order");
}

// Replaces the current order with the server's. With undo set, the fetched order is also saved as
// the working copy.
QCoro::Task<> OrderMenuController::runReload(bool undo) {
    if (!order()) co_return;
    const Life life = this->life();
    setBusy(true);
    const Order current = *order();
    // A negative id has nothing to fetch, so the order stays as it is. Busy is held for 500 ms, as
    // long as the message, and the timer is dropped if the controller is destroyed first.
    if (current.id < 0) {
        message(AppShell::green(), word("done"), 500);
        QTimer::singleShot(500, this, [this] { setBusy(false); });
        co_return;
    }
    CartService* cart = cart_;
    OrderSender* sender = sender_;
    try {
        Order fetched = co_await sender->fetchOrder(current.id);
        if (!life) co_return;
        cart->setCurrentOrder(fetched);
        if (undo) cart->saveWorkingCopy();
        setBusy(false);
        message(AppShell::green(), word("success") + QStringLiteral(" !"), 500);
    } catch (const std::exception& e) {
        qCDebug(lcMenu) << e.what();
        if (!life) co_return;
        setBusy(false);
        message(AppShell::red(), word("some_error_might_occured_please_try_again"), 500);
    }
    // Reached after success and failure alike; after a failed fetch the lines are rebuilt from the
    // order that was already there.
    recomputeGrouped();
    runCanSaveRule();
    refresh();
}

// Works in two steps: the reference copy is put back at once, then the server's version is fetched
// over it. If that fetch fails, the restored copy stays.
void OrderMenuController::undo() {
    if (!cart_ || !order()) return;
    cart_->setCurrentOrder(Order::reNew(tmpOrder_));
    recomputeGrouped();
    runCanSaveRule();
    menuMode_ = 0;
    refresh();
    run(runReload(true), "undo");
}

// Empties only the order being edited. tmpOrder_ is untouched, so undo() can bring the lines back
// until a save replaces it.
void OrderMenuController::clear() {
    qCDebug(lcMenu) << "clearOrder " << true << "object";
    edit([](Order& o, const EditContext& ctx) { o.clearItems(ctx); });
    recomputeGrouped();
    runCanSaveRule();
    menuMode_ = 0;
    refresh();
}

void OrderMenuController::clearAndMaybeSave() {
    clear();
    const auto o = order();
    // An order the server knows goes up emptied; a local one only empties here.
    if (o && o->id >= 0) save();
}

// Coupon -------------------------------------------------------------------------------

void OrderMenuController::chooseCoupon() {
    // The lock lasts 500 ms unless setTapLockMs changed it.
    if (!lockFor(tapLockMs_) || !catalog_) return;
    run(runChooseCoupon(), "choosing a coupon");
}

QCoro::Task<> OrderMenuController::runChooseCoupon() {
    const Life life = this->life();
    CatalogService* catalog = catalog_;
    std::vector<Coupon> coupons;
    try {
        coupons = co_await catalog->coupons();
    } catch (const std::exception& e) {
        qCDebug(lcMenu) << e.what();
        co_return;
    }
    if (!life || coupons.empty()) co_return;
    QStringList labels, keys;
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        labels << qs(coupons[i].name);
        // The key is the position in the list, not the name, so two coupons with the same name
        // stay distinct.
        keys << QString::number(i);
    }
    const QVariantMap args = choiceArgs(word("coupon"), labels, keys);
    const Reply key = co_await ask(Dialog::Single, args);
    if (!life || !key) co_return;
    const std::size_t i = std::size_t(key->toString().toInt());
    // The range test also covers negative keys: -1 turns into a huge unsigned number and is
    // refused.
    if (i < coupons.size()) co_await runSetCoupon(coupons[i]);
}

void OrderMenuController::removeCoupon() {
    if (!lockFor(tapLockMs_)) return;
    run(runSetCoupon(std::nullopt), "removing the coupon");
}

QCoro::Task<> OrderMenuController::runSetCoupon(std::optional<Coupon> coupon) {
    const Life life = this->life();
    // Removing a coupon means writing an empty one, so setting and removing share this whole path.
    const Coupon chosen = coupon.value_or(Coupon{});
    if (!edit([&](Order& o, const EditContext& ctx) {
            o.coupon = chosen;
            // The total is recomputed in the same edit, so coupon and price change together. For
            // the same reason both "pricing" and "coupon" are patched below.
            o.updateTotal(ctx.shop);
        }))
        co_return;
    refresh();
    const auto o = order();
    // Only an order with a positive id is patched; otherwise the coupon stays in the local order
    // and goes up with a later save.
    if (!o || o->id <= 0) co_return;
    OrderSender* sender = sender_;
    std::vector<std::string> keys;
    keys.push_back("pricing");
    keys.push_back("coupon");
    Order patched = *o;
    const bool ok = co_await sender->patchOrderKeys(std::move(patched), std::move(keys));
    if (!life) co_return;
    if (ok) {
        refresh();
        message(AppShell::green(), word("success") + QStringLiteral(" !"), coupon ? 500 : 2000);
    } else {
        // The edit is not rolled back: the coupon stays on the local order although the patch did
        // not go through.
        message(AppShell::red(), word("please_check_your_wifi_connection"), 2000);
    }
}

// More, staff and comments ---------------------------------------------------------------

void OrderMenuController::more() {
    if (!lockFor(tapLockMs_)) return;
    run(runMore(), "the more menu");
}

QCoro::Task<> OrderMenuController::runMore() {
    const Life life = this->life();
    QStringList labels, keys;
    // The staff entry is left out only on a large screen; without a shell it is offered.
    if (!(shell_ && shell_->isLargeScreen())) {
        keys << QStringLiteral("1");
        labels << word("staff");
    }
    // Keys are fixed names, not positions. The full menu runs 1, 2, 6, 3, and the branches below
    // match the key, so entries can be moved but not renumbered.
    keys << QStringLiteral("2") << QStringLiteral("6");
    labels << word("note_receipt") << word("clear_order");
    if (canSave()) {
        keys << QStringLiteral("3");
        labels << word("undo_change");
    }
    const QVariantMap args = choiceArgs(word("more"), labels, keys);
    const Reply choice = co_await ask(Dialog::Single, args);
    if (!life || !choice) co_return;
    const QString key = choice->toString();
    if (key == QLatin1String("1")) {
        chooseStaff();
    } else if (key == QLatin1String("2")) {
        const auto o = order();
        const QVariantMap noteArgs{{QStringLiteral("text"), o ? qs(o->notebill) : QString()}};
        const Reply text = co_await ask(Dialog::Note, noteArgs);
        if (!life || !text) co_return;
        // Read again because the order may have changed or gone while the note dialog was open.
        const auto ord = order();
        if (!ord) co_return;
        const bool quickBill = ord->table.id == 1;
        // At table id 1 the note is also the shown comment, so it is saved with the busy state and
        // a message. At other tables it is saved quietly.
        co_await runSaveComment(text->toString(), true, !quickBill);
    } else if (key == QLatin1String("6")) {
        const QVariantMap confirmArgs{{QStringLiteral("key"), QStringLiteral("clearMsg")}};
        const Reply yes = co_await ask(Dialog::Confirm, confirmArgs);
        if (life && yes && yes->toBool()) clearAndMaybeSave();
    } else if (key == QLatin1String("3")) {
        undo();
    }
}

void OrderMenuController::chooseStaff() {
    if (busy_ || !catalog_) return;
    setBusy(true);
    run(runChooseStaff(), "choosing the staff");
}

QCoro::Task<> OrderMenuController::runChooseStaff() {
    const Life life = this->life();
    CatalogService* catalog = catalog_;
    std::vector<User> users;
    try {
        users = co_await catalog->users();
    } catch (const std::exception& e) {
        qCDebug(lcMenu) << e.what();
    }
    if (!life) co_return;
    // Released once the list is read or has failed, before the dialog opens, so choosing a name
    // does not hold the screen busy.
    setBusy(false);
    if (users.empty()) co_return;
    QStringList labels, keys;
    for (std::size_t i = 0; i < users.size(); ++i) {
        labels << qs(users[i].name);
        keys << QString::number(i);
    }
    const QVariantMap args = choiceArgs(word("staff"), labels, keys);
    const Reply key = co_await ask(Dialog::Cards, args);
    if (!life || !key) co_return;
    const std::size_t i = std::size_t(key->toString().toInt());
    // The chosen name is stored as the order's comment and replaces the text that was there.
    if (i < users.size()) saveComment(qs(users[i].name));
}

void OrderMenuController::saveComment(const QString& text) {
    run(runSaveComment(text, false, false), "saving the comment");
}

QCoro::Task<> OrderMenuController::runSaveComment(QString text, bool asReceiptNote, bool quiet) {
    const Life life = this->life();
    const auto current = order();
    if (!current) co_return;
    const bool quickBill = current->table.id == 1;
    // The receipt note is written when asked for or when the table id is 1; otherwise the table's
    // comment. A plain comment at table 5 goes to "table", at table 1 to "notebill", and the
    // patched key follows the same choice.
    const bool noteKey = asReceiptNote || quickBill;
    if (!edit([&](Order& o, const EditContext&) {
            if (noteKey)
                o.notebill = text.toStdString();
            else
                o.table.comment = text.toStdString();
        }))
        co_return;
    // The shown comment changes only if its own source did: a receipt note at table 5 leaves it
    // alone.
    if (!asReceiptNote || quickBill) comment_ = text;
    refresh();
    const auto o = order();
    if (!o || o->id <= 0) co_return;
    OrderSender* sender = sender_;
    std::vector<std::string> keys;
    keys.push_back(noteKey ? "notebill" : "table");
    if (!quiet) setBusy(true);
    Order patched = *o;
    const bool ok = co_await sender->patchOrderKeys(std::move(patched), std::move(keys));
    // A quiet save never set busy, so it must not clear it, as another action may hold it.
    if (!life || quiet) co_return;
    setBusy(false);
    if (ok) message(AppShell::green(), word("success") + QStringLiteral(" !"));
}

// Screen ---------------------------------------------------------------------------------

void OrderMenuController::checkBill() {
    if (!lockFor(tapLockMs_) || !order()) return;
    if (cart_) cart_->clearImageCache();
    if (shell_) shell_->push(Screens::Payment);
}

void OrderMenuController::printOrderList() {
    if (!printers_ || !session_) return;
    // The missing printer is tested before the connection, so the settings open even when offline.
    if (!printers_->hasPrinter()) {
        if (shell_) shell_->push(Screens::PrinterSetting);
    } else if (session_->onlineIndicator()) {
        show(Dialog::OrderList);
    } else {
        show(Dialog::PrinterError);
    }
}

void OrderMenuController::print() {
    const auto o = order();
    if (!o || !printers_ || !session_) return;
    if (!session_->onlineIndicator()) {
        show(Dialog::PrinterError);
        return;
    }
    // Grouping yields a separate order for the printout; the lines being edited keep their form.
    run(runPrint(o->groupItems()), "printing the order list");
}

QCoro::Task<> OrderMenuController::runPrint(Order grouped) {
    const Life life = this->life();
    PrinterService* printers = printers_;
    const bool ok = co_await printers->printReceipt(std::move(grouped));
    if (life && !ok) message(AppShell::red(), QStringLiteral("Printer Error"), 2000);
}

void OrderMenuController::showMenu() {
    // Cleared because back() leaves the screen while a mark is set.
    addedMark_ = -1;
    menuMode_ = 0;
    cartShown_ = false;
    refresh();
}

void OrderMenuController::showCart() {
    addedMark_ = -1;
    menuMode_ = 0;
    cartShown_ = true;
    refresh();
}

void OrderMenuController::moveTable() {
    run(runMoveTable(), "moving the table");
}

QCoro::Task<> OrderMenuController::runMoveTable() {
    const Life life = this->life();
    const Reply reply = co_await ask(Dialog::ChangeTable);
    // Only the answer 1 starts the move; any other reply keeps the screen open.
    if (!life || !reply || reply->toInt() != 1) co_return;
    // currentOrder stays: the floor plan takes the next table tap as the target.
    stop();
    if (shell_) shell_->pop();
}

void OrderMenuController::leave() {
    if (cart_) {
        cart_->clearImageCache();
        const auto o = cart_->currentOrder();
        // An order with neither lines nor a comment leaves no local copy behind. This has to come
        // before the current order is reset; a comment alone is enough to keep the copies.
        if (o && o->items.empty() && o->table.comment.empty()) cart_->deleteLocalCopies(*o);
        cart_->setCurrentOrder(std::nullopt);
    }
    stop();
    if (shell_) shell_->pop();
}

// The order of the tests matters. Portrait goes from menu to cart, then leaves. In landscape an
// item sheet without a category goes straight to the grid, since mode 1 would have no items to
// show; otherwise it steps 2, 1, 0 and then leaves.
void OrderMenuController::back() {
    if (!landscape_ && !cartShown_) {
        showCart();
    } else if (landscape_ && categoryIndex_ < 0 && menuMode_ == 2) {
        setMenuMode(0);
    } else if (menuMode_ == 0 || addedMark_ >= 0 || (!landscape_ && cartShown_)) {
        leave();
    } else {
        setMenuMode(menuMode_ - 1);
    }
}

// Portrait needs more than 30 either way, landscape more than 20 to the right: 25 is ignored in
// portrait but steps back in landscape.
void OrderMenuController::swipe(double velocity) {
    if (!swipeReady_) return;
    bool taken = false;
    if (!landscape_ && cartShown_ && velocity < -30) {
        showMenu();
        taken = true;
    } else if (!landscape_ && !cartShown_ && velocity > 30) {
        showCart();
        taken = true;
    } else if (landscape_ && velocity > 20 && menuMode_ > 0) {
        // With a category chosen, mode 2 goes to 1; without one it goes to 0, as in back().
        setMenuMode(categoryIndex_ < 0 && menuMode_ == 2 ? 0 : menuMode_ - 1);
        taken = true;
    }
    if (!taken) return;
    // Only a swipe that was acted on starts the 500 ms pause, so the remaining events of one drag
    // cannot move two steps.
    swipeReady_ = false;
    QTimer::singleShot(500, this, [this] { swipeReady_ = true; });
}

}  // namespace pos
