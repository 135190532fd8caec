/*
 * Builds the rows of the advanced settings page from the settings service and the session, and
 * carries out what the user does with them. build() makes the whole list anew each time, and the
 * wired service and session trigger it through their signals. tap() and setText() accept only keys
 * that are in the list, so the level checks in build() also decide which settings can be changed.
 * Editing takes two steps: tap() sends the key and the current text out with dialogRequested, and
 * the answer comes back through setText().
 */
#include "app/settings/advanced_settings_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

#include "core/promptpay.h"

Q_LOGGING_CATEGORY(lcAdvanced, "qpos.settings.advanced")

namespace pos {

namespace {
// The names under which the service keeps these values. The first differs from the key of its row,
// which is revenuePosId.
const QString kRevenuePosId = QStringLiteral("revenue_pos_id");
const QString kPromptPayId = QStringLiteral("promptPayId");

// Fills every role with a value and leaves all controls off, so build() sets only what a row has
// beyond that.
QVariantMap makeRow(const QString& key, const QString& label, const QString& value, const QString& icon,
                    const QString& color) {
    return {{QStringLiteral("key"), key},          {QStringLiteral("label"), label},
            {QStringLiteral("value"), value},      {QStringLiteral("iconName"), icon},
            {QStringLiteral("tint"), color},       {QStringLiteral("hasSwitch"), false},
            {QStringLiteral("switchOn"), false},   {QStringLiteral("hasEdit"), false},
            {QStringLiteral("hasCopy"), false},    {QStringLiteral("hasRefresh"), false},
            {QStringLiteral("warning"), QString()}};
}
}  // namespace

// The role names repeat the keys of makeRow(). A key added there but not here would be found by
// rowOf(), yet never reach QML, because the model looks values up by role.
AdvancedSettingsController::AdvancedSettingsController(QObject* parent)
    : QObject(parent),
      rows_({QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("value"),
             QStringLiteral("iconName"), QStringLiteral("tint"), QStringLiteral("hasSwitch"),
             QStringLiteral("switchOn"), QStringLiteral("hasEdit"), QStringLiteral("hasCopy"),
             QStringLiteral("hasRefresh"), QStringLiteral("warning")}) {}

void AdvancedSettingsController::setService(SettingsService* service) {
    if (service_ == service) return;
    // Cuts all connections from the old service to this object; otherwise its changes would go on
    // rebuilding a page that no longer shows it.
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = service;
    if (service_) connect(service_, &SettingsService::changed, this, &AdvancedSettingsController::build);
    emit wiringChanged();
    build();
}

void AdvancedSettingsController::setSession(SessionState* session) {
    if (session_ == session) return;
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    // The user decides the level, the shop supplies the tax id, and the mode and the POS id have
    // rows of their own, so the list has to follow these signals.
    if (session_)
        for (auto signal :
             {&SessionState::userChanged, &SessionState::shopChanged, &SessionState::modeChanged,
              &SessionState::queueChanged, &SessionState::posIdChanged})
            connect(session_, signal, this, &AdvancedSettingsController::build);
    emit wiringChanged();
    build();
}

// The shell supplies the translations, so a new one means new labels. No signal of the shell is
// connected here.
void AdvancedSettingsController::setShell(AppShell* shell) {
    if (shell_ == shell) return;
    shell_ = shell;
    emit wiringChanged();
    build();
}

// Without a shell the key itself is the text, which lets build() run before the wiring is
// complete.
QString AdvancedSettingsController::word(const char* key) const {
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

void AdvancedSettingsController::build() {
    QList<QVariantMap> rows;
    // Both the service and the session are needed. While one is missing the list is emptied, and
    // with it the set of keys that setText() accepts.
    if (!service_ || !session_) {
        rows_.setRows(rows);
        emit changed();
        return;
    }
    const auto user = session_->currentUser();
    // The checks below treat a lower level as having more rights. A missing user counts as kKds
    // and so gets none of the manager or owner rows.
    const int level = user ? user->level : kKds;
    const bool live = session_->appMode() == AppMode::live;

    QVariantMap mode = makeRow(QStringLiteral("app_mode"), word("app_mode"),
                               QString::fromLatin1(appModeLabel(session_->appMode())), QStringLiteral("swap"),
                               live ? QStringLiteral("green") : QStringLiteral("orange"));
    mode[QStringLiteral("hasSwitch")] = true;
    mode[QStringLiteral("switchOn")] = live;
    rows << mode;

    const bool spicy = service_->showSpicy();
    QVariantMap spicyRow =
        makeRow(QStringLiteral("show_spicy"), word("show_spicy"), spicy ? word("open") : word("close"),
                QStringLiteral("discount"), spicy ? QStringLiteral("red") : QStringLiteral("grey"));
    spicyRow[QStringLiteral("hasSwitch")] = true;
    spicyRow[QStringLiteral("switchOn")] = spicy;
    rows << spicyRow;

    const bool full = service_->fullScreenMode();
    QVariantMap fullRow = makeRow(QStringLiteral("full_screen"), word("full_screen"),
                                  full ? word("full_screen") : word("close"), QStringLiteral("table"),
                                  QStringLiteral("blueGrey"));
    fullRow[QStringLiteral("hasSwitch")] = true;
    fullRow[QStringLiteral("switchOn")] = full;
    rows << fullRow;

    if (level <= kManager) {
        const bool ticket = service_->printOrderTicket();
        QVariantMap ticketRow = makeRow(QStringLiteral("print_order_ticket"), word("print_order_ticket"),
                                        ticket ? word("open") : word("close"), QStringLiteral("print"),
                                        ticket ? QStringLiteral("green") : QStringLiteral("grey"));
        ticketRow[QStringLiteral("hasSwitch")] = true;
        ticketRow[QStringLiteral("switchOn")] = ticket;
        rows << ticketRow;
    }

    QVariantMap serial = makeRow(QStringLiteral("serial"), QStringLiteral("Serial Number"),
                                 service_->serialNumber(), QStringLiteral("edit"), QStringLiteral("primary"));
    serial[QStringLiteral("hasEdit")] = true;
    serial[QStringLiteral("hasCopy")] = true;
    rows << serial;

    const QString posId = session_->posId();
    QVariantMap posRow = makeRow(QStringLiteral("posId"), QStringLiteral("POS ID"),
                                 posId.isEmpty() ? QStringLiteral("Unknown") : posId, QStringLiteral("table"),
                                 QStringLiteral("blue"));
    posRow[QStringLiteral("hasRefresh")] = true;
    // Without an id the row shows "Unknown"; copying is withheld so that this word does not land
    // on the clipboard as if it were an id.
    posRow[QStringLiteral("hasCopy")] = !posId.isEmpty();
    rows << posRow;

    if (level <= kManager) {
        const QString number = service_->preference(kRevenuePosId);
        const auto shop = session_->currentShop();
        QVariantMap revenue = makeRow(QStringLiteral("revenuePosId"), word("revenue_pos_id"),
                                      number.isEmpty() ? word("not_set") : number, QStringLiteral("edit"),
                                      QStringLiteral("primary"));
        revenue[QStringLiteral("hasEdit")] = true;
        // All four conditions must hold. A shop with a tax id but in develop mode gets the row
        // with "not_set" and no warning, and so does a live shop without a tax id.
        if (number.isEmpty() && live && shop && !shop->taxId.empty())
            revenue[QStringLiteral("warning")] = word("revenue_pos_id_missing");
        rows << revenue;
    }

    rows << makeRow(QStringLiteral("version"), QStringLiteral("App Version"),
                    QString::fromLatin1(kVersionText), QStringLiteral("settings"), QStringLiteral("grey"));
    rows << makeRow(QStringLiteral("menuQr"), QStringLiteral("QR ") + word("menu"), service_->menuAddress(),
                    QStringLiteral("qr"), QStringLiteral("primary"));

    // An exact match, unlike the manager checks above: a manager gets neither of these two rows,
    // and tap() then ignores their keys.
    if (level == kOwner) {
        const QString id = service_->preference(kPromptPayId);
        QVariantMap promptPay =
            makeRow(QStringLiteral("promptPayId"), word("promptpay_id"), id.isEmpty() ? word("not_set") : id,
                    QStringLiteral("edit"), QStringLiteral("blue"));
        promptPay[QStringLiteral("hasEdit")] = true;
        rows << promptPay;
        // The value stays empty because the QR text is worked out by staticQrData() when the row
        // is tapped.
        rows << makeRow(QStringLiteral("staticQr"), QStringLiteral("Static PromptPay QR"), QString(),
                        QStringLiteral("qr"), QStringLiteral("blue"));
    }
    // The rows are stored before changed goes out, so a listener that calls rowOf() or shownKeys()
    // reads the new list.
    rows_.setRows(rows);
    emit changed();
}

QStringList AdvancedSettingsController::shownKeys() const {
    QStringList keys;
    for (const QVariantMap& r : rows_.rows()) keys << r.value(QStringLiteral("key")).toString();
    return keys;
}

// An unknown key gives an empty map, which copy() takes to mean that there is no such row.
QVariantMap AdvancedSettingsController::rowOf(const QString& key) const {
    for (const QVariantMap& r : rows_.rows())
        if (r.value(QStringLiteral("key")).toString() == key) return r;
    return {};
}

QString AdvancedSettingsController::staticQrData() const {
    if (!service_ || !session_) return {};
    const auto shop = session_->currentShop();
    // The shop's own text wins and is used as it stands, even when a PromptPay id is stored on the
    // device.
    if (shop && !shop->setting.static_qr_data.empty())
        return QString::fromStdString(shop->setting.static_qr_data);
    const QString id = service_->preference(kPromptPayId);
    if (id.isEmpty()) return {};
    try {
        return QString::fromStdString(promptPayPayload(id.toStdString()));
    } catch (const std::exception& e) {
        // A stored id that cannot be turned into a payload counts as none: the reason goes to the
        // log and the dialog gets an empty text.
        qCWarning(lcAdvanced) << "the stored PromptPay id makes no QR:" << e.what();
        return {};
    }
}

void AdvancedSettingsController::tap(const QString& key) {
    // A key that is not in the current list does nothing, whatever QML sends, so a row hidden by
    // level cannot be tapped by its name either.
    if (!service_ || !session_ || !shownKeys().contains(key)) return;
    if (key == QLatin1String("app_mode")) {
        // As on the login screen: orders waiting for upload must reach their own mode's server.
        if (const int waiting = session_->queuedOrders(); waiting > 0) {
            if (shell_)
                shell_->showScaffoldMessage(AppShell::red(), word("mode_switch_waiting").arg(waiting), 3000);
            // Leaves before build(), since the mode is still the old one.
            return;
        }
        // Reached only with no order waiting. The mode is changed first and the login screen
        // requested after it.
        service_->setAppMode(session_->appMode() == AppMode::live ? AppMode::develop : AppMode::live);
        if (shell_) shell_->routePushAndRemoveUntil(Screens::Login);
    } else if (key == QLatin1String("show_spicy")) {
        service_->setShowSpicy(!service_->showSpicy());
    } else if (key == QLatin1String("full_screen")) {
        // On: the bars come back; off: the screen goes immersive again. The switch starts off
        // although the application starts immersive, so the first tap keeps it immersive.
        emit systemUiRequested(!service_->fullScreenMode());
        // The signal above has to read the mode before this line flips it; in the reverse order it
        // would send the opposite value.
        service_->setFullScreenMode(!service_->fullScreenMode());
    } else if (key == QLatin1String("print_order_ticket")) {
        service_->setPrintOrderTicket(!service_->printOrderTicket());
    } else if (key == QLatin1String("serial")) {
        emit dialogRequested(QStringLiteral("text"),
                             {{QStringLiteral("key"), key},
                              {QStringLiteral("title"), QStringLiteral("Serial Number")},
                              {QStringLiteral("text"), service_->serialNumber()}});
    } else if (key == QLatin1String("promptPayId") || key == QLatin1String("revenuePosId")) {
        // Two rows share the text dialog. The key travels in the arguments so that the page can
        // hand it back to setText() with the new text.
        const bool promptPay = key == QLatin1String("promptPayId");
        emit dialogRequested(
            QStringLiteral("text"),
            {{QStringLiteral("key"), key},
             {QStringLiteral("title"), promptPay ? word("promptpay_id") : word("revenue_pos_id")},
             {QStringLiteral("text"), service_->preference(promptPay ? kPromptPayId : kRevenuePosId)}});
    } else if (key == QLatin1String("menuQr")) {
        emit dialogRequested(QStringLiteral("qr"), {{QStringLiteral("data"), service_->menuAddress()}});
    } else if (key == QLatin1String("staticQr")) {
        emit dialogRequested(QStringLiteral("staticQr"), {{QStringLiteral("data"), staticQrData()}});
    }
    // Also runs for shown keys without a branch above, such as version or posId; for them the
    // rebuild is all that happens.
    build();
}

void AdvancedSettingsController::copy(const QString& key) {
    const QVariantMap row = rowOf(key);
    // Only rows marked by build() can be copied: the serial number, and the POS id while there is
    // one.
    if (row.isEmpty() || !row.value(QStringLiteral("hasCopy")).toBool()) return;
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(row.value(QStringLiteral("value")).toString());
    if (shell_) shell_->showScaffoldMessage(AppShell::blue(), QStringLiteral("Copied"), 5000);
}

void AdvancedSettingsController::refreshPosId() {
    // The controller is a parameter, not a capture: the lambda object is a temporary that is gone
    // once the coroutine suspends, while parameters live on in the coroutine's frame. QCoro lets
    // the task run on after its handle is dropped.
    [](AdvancedSettingsController* self) -> QCoro::Task<> { co_await self->runRefreshPosId(); }(this);
}

QCoro::Task<> AdvancedSettingsController::runRefreshPosId() {
    // A second request while one is under way ends here, so refreshes do not overlap.
    if (!service_ || refreshing_) co_return;
    refreshing_ = true;
    emit changed();
    // The controller may be destroyed while the service is working. The pointer is then null, and
    // no member may be touched after the await until it has been checked.
    QPointer<AdvancedSettingsController> self(this);
    co_await service_->refreshPosId();
    if (!self) co_return;
    refreshing_ = false;
    // build() emits changed, which also tells QML that refreshing is false again.
    build();
}

void AdvancedSettingsController::setText(const QString& key, const QString& text) {
    if (!service_ || !shownKeys().contains(key)) return;
    // Trimming comes before the checks, so a text of blanks counts as empty. An empty PromptPay id
    // skips the validation below and clears the stored one.
    const QString value = text.trimmed();
    if (key == QLatin1String("serial")) {
        service_->setSerialNumber(value);
    } else if (key == QLatin1String("revenuePosId")) {
        service_->setPreference(kRevenuePosId, value);
    } else if (key == QLatin1String("promptPayId")) {
        if (!value.isEmpty()) {
            try {
                // Called only to see whether it throws. What gets stored is the trimmed text as
                // typed, not the result of this call.
                promptPayTarget(value.toStdString());
            } catch (const std::exception&) {
                if (shell_) shell_->showScaffoldMessage(AppShell::red(), word("invalid_promptpay_id"), 3000);
                // The previously stored id stays in place, and the list needs no rebuild.
                return;
            }
        }
        service_->setPreference(kPromptPayId, value);
    }
    build();
}

}  // namespace pos
