// The order menu's actions beyond editing lines: dialogs, save and send, reload and undo,
// clear, coupon, staff and comments, moving and leaving.

#include <QLoggingCategory>

#include "app/ordering/order_menu_controller.h"
#include "core/slips.h"

Q_DECLARE_LOGGING_CATEGORY(lcMenu)

namespace pos {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

// Dialogs -------------------------------------------------------------------------------

int OrderMenuController::ask(const QString& kind, QVariantMap args, Answer onAnswer,
                             std::function<void()> onCancel) {
    const int id = nextDialog_++;
    pending_[id] = {std::move(onAnswer), std::move(onCancel)};
    emit dialogRequested(id, kind, args);
    return id;
}

void OrderMenuController::askChoice(const QString& kind, const QString& title, const QStringList& labels,
                                    const QStringList& keys, Answer onAnswer,
                                    std::function<void()> onCancel) {
    ask(kind,
        {{QStringLiteral("title"), title},
         {QStringLiteral("labels"), labels},
         {QStringLiteral("keys"), keys}},
        std::move(onAnswer), std::move(onCancel));
}

void OrderMenuController::askReason(const QString& titleKey, std::function<void(QString)> then) {
    QPointer<OrderMenuController> self(this);
    CatalogService* catalog = catalog_;
    if (!catalog) return;
    run(
        [](QPointer<OrderMenuController> self, CatalogService* catalog, QString titleKey,
           std::function<void(QString)> then) -> QCoro::Task<> {
            QStringList reasons;
            try {
                reasons = co_await catalog->removeReasons();
            } catch (const std::exception& e) {
                qCDebug(lcMenu) << e.what();
            }
            if (!self) co_return;
            reasons.removeDuplicates();
            const int id =
                self->ask(QStringLiteral("reason"),
                          {{QStringLiteral("titleKey"), titleKey}, {QStringLiteral("reasons"), reasons}},
                          [self, then](const QVariant& v) {
                              const QString reason = v.toString();
                              if (!self || reason.isEmpty()) return;
                              then(reason);
                          });
            Q_UNUSED(id);
        }(self, catalog, titleKey, std::move(then)),
        "asking a reason");
}

void OrderMenuController::answer(int id, const QVariant& value) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    Answer onAnswer = std::move(it->second.first);
    pending_.erase(it);
    emit dialogClosed(id);
    if (onAnswer) onAnswer(value);
}

void OrderMenuController::dismiss(int id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    auto onCancel = std::move(it->second.second);
    pending_.erase(it);
    if (onCancel) onCancel();
}

// Save and send -----------------------------------------------------------------------

void OrderMenuController::save() {
    // One save at a time: a tap while one runs is refused, never queued behind it.
    if (saving_ || !order()) return;
    run(runSave(), "saving the order");
}

QCoro::Task<> OrderMenuController::runSave() {
    if (saving_ || !order() || !sender_ || !printers_) co_return;
    QPointer<OrderMenuController> self(this);
    saving_ = true;
    menuMode_ = 0;
    setBusy(true);
    refresh();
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
    if (!self) co_return;
    if (!fetched) previous = tmpOrder_;
    if (printers_->hasPrinter()) {
        co_await upload(previous, true);
        co_return;
    }
    ask(
        QStringLiteral("noPrinter"), {{QStringLiteral("buttonKey"), QStringLiteral("order_without_ticket")}},
        [this, previous](const QVariant& v) {
            if (v.toBool()) {
                run(upload(previous, false), "saving the order");
                return;
            }
            saving_ = false;
            setBusy(false);
            if (shell_) shell_->push(Screens::PrinterSetting);
        },
        [this] {
            saving_ = false;
            setBusy(false);
        });
}

QCoro::Task<> OrderMenuController::upload(Order previous, bool withTicket) {
    QPointer<OrderMenuController> self(this);
    const auto current = order();
    CartService* cart = cart_;
    OrderSender* sender = sender_;
    PrinterService* printers = printers_;
    const bool isNew = current && current->id < 0;
    Order saved;
    bool uploaded = true;
    bool failed = !current;
    if (current) {
        try {
            // Named first: GCC 12 frees a temporary in a co_await call's arguments twice. A plain
            // copy: the sender writes the order to JSON once itself, a round trip here was extra.
            Order copy = *current;
            SavedOrder answer = co_await sender->upsertOrder(std::move(copy));
            saved = std::move(answer.order);
            uploaded = answer.uploaded;
        } catch (const std::exception& e) {
            qCWarning(lcMenu) << "upload failed:" << e.what();
            failed = true;
        }
    }
    if (!self) co_return;
    if (failed) {
        saving_ = false;
        setBusy(false);
        message(AppShell::red(), word("some_error_might_occured_please_try_again"), 2000);
        refresh();
        co_return;
    }
    comment_ = qs(saved.table.id == 1 ? saved.notebill : saved.table.comment);
    Order merged = co_await cart->mergeFromCache(saved);
    if (!self) co_return;
    cart->setCurrentOrder(merged);
    const EditContext ctx = cart->editContext();
    if (!CartItemToJson::getDiffFoodItems(merged.items, previous.items, ctx.now).empty()) {
        const auto user = backend_ ? backend_->currentUser() : std::nullopt;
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
            printed = printed && cancelled;
        }
    } catch (const std::exception& e) {
        printed = false;
        qCWarning(lcMenu) << "ticket:" << e.what();
    }
    if (self && !printed) message(AppShell::orange(), word("Without_print"), 1000);
}

// Reload, undo, clear -----------------------------------------------------------------

void OrderMenuController::reload() {
    if (busy_) return;
    run(runReload(false), "reloading the order");
}

QCoro::Task<> OrderMenuController::runReload(bool undo) {
    if (!order()) co_return;
    QPointer<OrderMenuController> self(this);
    setBusy(true);
    const Order current = *order();
    if (current.id < 0) {
        message(AppShell::green(), word("done"), 500);
        QTimer::singleShot(500, this, [this] { setBusy(false); });
        co_return;
    }
    CartService* cart = cart_;
    OrderSender* sender = sender_;
    try {
        Order fetched = co_await sender->fetchOrder(current.id);
        if (!self) co_return;
        cart->setCurrentOrder(fetched);
        if (undo) cart->saveWorkingCopy();
        setBusy(false);
        message(AppShell::green(), word("success") + QStringLiteral(" !"), 500);
    } catch (const std::exception& e) {
        qCDebug(lcMenu) << e.what();
        if (!self) co_return;
        setBusy(false);
        message(AppShell::red(), word("some_error_might_occured_please_try_again"), 500);
    }
    recomputeGrouped();
    runCanSaveRule();
    refresh();
}

void OrderMenuController::undo() {
    if (!cart_ || !order()) return;
    cart_->setCurrentOrder(Order::reNew(tmpOrder_));
    recomputeGrouped();
    runCanSaveRule();
    menuMode_ = 0;
    refresh();
    run(runReload(true), "undo");
}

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
    if (!lockFor(tapLockMs_) || !catalog_) return;
    QPointer<OrderMenuController> self(this);
    run(
        [](QPointer<OrderMenuController> self, CatalogService* catalog) -> QCoro::Task<> {
            std::vector<Coupon> coupons;
            try {
                coupons = co_await catalog->coupons();
            } catch (const std::exception& e) {
                qCDebug(lcMenu) << e.what();
                co_return;
            }
            if (!self || coupons.empty()) co_return;
            QStringList labels, keys;
            for (std::size_t i = 0; i < coupons.size(); ++i) {
                labels << qs(coupons[i].name);
                keys << QString::number(i);
            }
            self->askChoice(QStringLiteral("single"), self->word("coupon"), labels, keys,
                            [self, coupons](const QVariant& key) {
                                const std::size_t i = std::size_t(key.toString().toInt());
                                if (self && i < coupons.size())
                                    self->run(self->runSetCoupon(coupons[i]), "setting the coupon");
                            });
        }(self, catalog_),
        "choosing a coupon");
}

void OrderMenuController::removeCoupon() {
    if (!lockFor(tapLockMs_)) return;
    run(runSetCoupon(std::nullopt), "removing the coupon");
}

QCoro::Task<> OrderMenuController::runSetCoupon(std::optional<Coupon> coupon) {
    QPointer<OrderMenuController> self(this);
    const Coupon chosen = coupon.value_or(Coupon{});
    if (!edit([&](Order& o, const EditContext& ctx) {
            o.coupon = chosen;
            o.updateTotal(ctx.shop);
        }))
        co_return;
    refresh();
    const auto o = order();
    if (!o || o->id <= 0) co_return;
    OrderSender* sender = sender_;
    std::vector<std::string> keys;
    keys.push_back("pricing");
    keys.push_back("coupon");
    Order patched = *o;
    const bool ok = co_await sender->patchOrderKeys(std::move(patched), std::move(keys));
    if (!self) co_return;
    if (ok) {
        refresh();
        message(AppShell::green(), word("success") + QStringLiteral(" !"), coupon ? 500 : 2000);
    } else {
        message(AppShell::red(), word("please_check_your_wifi_connection"), 2000);
    }
}

// More, staff and comments ---------------------------------------------------------------

void OrderMenuController::more() {
    if (!lockFor(tapLockMs_)) return;
    QStringList labels, keys;
    if (!(shell_ && shell_->isLargeScreen())) {
        keys << QStringLiteral("1");
        labels << word("staff");
    }
    keys << QStringLiteral("2") << QStringLiteral("6");
    labels << word("note_receipt") << word("clear_order");
    if (canSave()) {
        keys << QStringLiteral("3");
        labels << word("undo_change");
    }
    askChoice(QStringLiteral("single"), word("more"), labels, keys, [this](const QVariant& v) {
        const QString key = v.toString();
        if (key == QLatin1String("1")) {
            chooseStaff();
        } else if (key == QLatin1String("2")) {
            const auto o = order();
            ask(QStringLiteral("note"), {{QStringLiteral("text"), o ? qs(o->notebill) : QString()}},
                [this](const QVariant& text) {
                    const auto ord = order();
                    if (!ord) return;
                    const bool quickBill = ord->table.id == 1;
                    run(runSaveComment(text.toString(), true, !quickBill), "saving the receipt note");
                });
        } else if (key == QLatin1String("6")) {
            ask(QStringLiteral("confirm"), {{QStringLiteral("key"), QStringLiteral("clearMsg")}},
                [this](const QVariant& yes) {
                    if (yes.toBool()) clearAndMaybeSave();
                });
        } else if (key == QLatin1String("3")) {
            undo();
        }
    });
}

void OrderMenuController::chooseStaff() {
    if (busy_ || !catalog_) return;
    QPointer<OrderMenuController> self(this);
    setBusy(true);
    run(
        [](QPointer<OrderMenuController> self, CatalogService* catalog) -> QCoro::Task<> {
            std::vector<User> users;
            try {
                users = co_await catalog->users();
            } catch (const std::exception& e) {
                qCDebug(lcMenu) << e.what();
            }
            if (!self) co_return;
            self->setBusy(false);
            if (users.empty()) co_return;
            QStringList labels, keys;
            for (std::size_t i = 0; i < users.size(); ++i) {
                labels << qs(users[i].name);
                keys << QString::number(i);
            }
            self->askChoice(QStringLiteral("cards"), self->word("staff"), labels, keys,
                            [self, users](const QVariant& k) {
                                const std::size_t i = std::size_t(k.toString().toInt());
                                if (self && i < users.size()) self->saveComment(qs(users[i].name));
                            });
        }(self, catalog_),
        "choosing the staff");
}

void OrderMenuController::saveComment(const QString& text) {
    run(runSaveComment(text, false, false), "saving the comment");
}

QCoro::Task<> OrderMenuController::runSaveComment(QString text, bool asReceiptNote, bool quiet) {
    QPointer<OrderMenuController> self(this);
    const auto current = order();
    if (!current) co_return;
    const bool quickBill = current->table.id == 1;
    const bool noteKey = asReceiptNote || quickBill;
    if (!edit([&](Order& o, const EditContext&) {
            if (noteKey)
                o.notebill = text.toStdString();
            else
                o.table.comment = text.toStdString();
        }))
        co_return;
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
    if (!self || quiet) co_return;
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
    if (!printers_ || !backend_) return;
    if (!printers_->hasPrinter()) {
        if (shell_) shell_->push(Screens::PrinterSetting);
    } else if (backend_->onlineIndicator()) {
        ask(QStringLiteral("orderList"), {}, [](const QVariant&) {});
    } else {
        ask(QStringLiteral("printerError"), {}, [](const QVariant&) {});
    }
}

void OrderMenuController::print() {
    const auto o = order();
    if (!o || !printers_ || !backend_) return;
    if (!backend_->onlineIndicator()) {
        ask(QStringLiteral("printerError"), {}, [](const QVariant&) {});
        return;
    }
    run(
        [](QPointer<OrderMenuController> self, PrinterService* printers, Order grouped) -> QCoro::Task<> {
            const bool ok = co_await printers->printReceipt(std::move(grouped));
            if (self && !ok) self->message(AppShell::red(), QStringLiteral("Printer Error"), 2000);
        }(QPointer<OrderMenuController>(this), printers_, o->groupItems()),
        "printing the order list");
}

void OrderMenuController::showMenu() {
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
    ask(QStringLiteral("changeTable"), {}, [this](const QVariant& v) {
        if (v.toInt() != 1) return;
        // currentOrder stays: the floor plan takes the next table tap as the target.
        stop();
        if (shell_) shell_->pop();
    });
}

void OrderMenuController::leave() {
    if (cart_) {
        cart_->clearImageCache();
        const auto o = cart_->currentOrder();
        if (o && o->items.empty() && o->table.comment.empty()) cart_->deleteLocalCopies(*o);
        cart_->setCurrentOrder(std::nullopt);
    }
    stop();
    if (shell_) shell_->pop();
}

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
        setMenuMode(categoryIndex_ < 0 && menuMode_ == 2 ? 0 : menuMode_ - 1);
        taken = true;
    }
    if (!taken) return;
    swipeReady_ = false;
    QTimer::singleShot(500, this, [this] { swipeReady_ = true; });
}

}  // namespace pos
