/*
 * Decides which buttons the settings hub offers to the current user and carries out their taps.
 * build() fills four groups from the user's level, the shop's settings and the remembered cash
 * shift state. tap() accepts only keys found in those groups, then emits a request to the page,
 * pushes a screen through the shell, calls the service or starts a coroutine. Signing out and
 * opening drawers share busy_, which blocks further taps until they end. The shift state is read
 * in start() and flipped by cashShiftChanged(), so it does not follow the session by itself.
 */
#include "app/settings/settings_controller.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettingsHub, "qpos.settings.hub")

namespace pos {

namespace {
// Shared by the four models; row() has to fill the same keys.
const QStringList kRoles = {QStringLiteral("key"), QStringLiteral("label"), QStringLiteral("icon"),
                            QStringLiteral("color"), QStringLiteral("name")};

// The objectName of each button; the names the other screens' tests look for stay as they were.
QString objectNameOf(const QString& key) {
    // Only the exceptions are listed. Other keys get "Button" appended, so "staff" becomes
    // "staffButton", while "summary" becomes "reportButton".
    static const QHash<QString, QString> names = {
        {QStringLiteral("cashShift"), QStringLiteral("cashShiftButton")},
        {QStringLiteral("summary"), QStringLiteral("reportButton")},
        {QStringLiteral("finance"), QStringLiteral("historyButton")},
        {QStringLiteral("notifications"), QStringLiteral("notificationsButton")},
        {QStringLiteral("salesTaxReport"), QStringLiteral("salesTaxReportButton")},
        {QStringLiteral("printer"), QStringLiteral("printerSettings")},
    };
    return names.value(key, key + QStringLiteral("Button"));
}
}  // namespace

SettingsController::SettingsController(QObject* parent)
    : QObject(parent), shop_(kRoles), cash_(kRoles), general_(kRoles), other_(kRoles) {}

void SettingsController::setService(SettingsService* service) {
    if (service_ == service) return;
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = service;
    // The rows stay as they are. The "web_back_office" row, which depends on the service, follows
    // at the next build().
    emit wiringChanged();
}

// Lists only the keys that lead straight to a screen. tap() deals with the others before it asks
// here.
std::optional<Screens::Screen> SettingsController::screenOf(const QString& key) {
    static const QHash<QString, Screens::Screen> screens = {
        {QStringLiteral("staff"), Screens::StaffQr},
        {QStringLiteral("salesTaxReport"), Screens::SalesTaxReport},
        {QStringLiteral("printer"), Screens::PrinterSetting},
        {QStringLiteral("more"), Screens::AdvancedSettings},
        {QStringLiteral("kitchen"), Screens::Kitchen},
    };
    const auto found = screens.find(key);
    if (found == screens.end()) return std::nullopt;
    return *found;
}

QString SettingsController::heading() const {
    if (!session_) return {};
    const auto shop = session_->currentShop();
    const auto user = session_->currentUser();
    const QString name = shop ? QString::fromStdString(shop->name) : QString();
    // A small screen gets the shop name and a trailing space. A large one gets "shop (user :
    // role)", and keeps the brackets and the colon even when there is no user.
    if (!largeScreen_) return name + QLatin1Char(' ');
    const QString userName = user ? QString::fromStdString(user->name) : QString();
    const QString role = user ? QString::fromStdString(user->role) : QString();
    return name + QStringLiteral(" (") + userName + QStringLiteral(" : ") + role + QLatin1Char(')');
}

void SettingsController::start() {
    cashShiftOpen_ = session_ && session_->cashShiftOpen();
    build();
}

// Unlike start(), this keeps the remembered shift state and does not read it from the session
// again.
void SettingsController::refresh() {
    build();
}

// Without a shell the label stays an untranslated key, so the groups can still be built.
QVariantMap SettingsController::row(const QString& key, const QString& label, const QString& icon,
                                    const QString& color) const {
    return {{QStringLiteral("key"), key},
            {QStringLiteral("label"), shell_ ? shell_->tr(label) : label},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("color"), color},
            {QStringLiteral("name"), objectNameOf(key)}};
}

void SettingsController::build() {
    const auto user = session_ ? session_->currentUser() : std::nullopt;
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    // Without a user (signed out under the screen) only what every level sees is offered.
    const int level = user ? user->level : kKds;
    const std::int64_t reportLevel = shop ? shop->setting.report_lv : -1;
    // The shop's report_lv is the highest level number that still sees reports: a user at exactly
    // that level does, one level number above it does not. Staff never do, whatever the shop has
    // set. Without a shop the limit is -1, which shuts out any level from 0 up.
    const bool reports = level < kStaff && reportLevel >= level;

    QList<QVariantMap> shopRows{row(QStringLiteral("profile"), QStringLiteral("profile"),
                                    QStringLiteral("person"), QStringLiteral("blue"))};
    QList<QVariantMap> cashRows, generalRows, otherRows;
    // For staff and the levels after it the cash group stays empty. It is still handed to its
    // model below, so rows of an earlier user disappear.
    if (level < kStaff) {
        cashRows << row(
            QStringLiteral("cashShift"),
            cashShiftOpen_ ? QStringLiteral("close_cash_shift") : QStringLiteral("Open_cash_shift"),
            QStringLiteral("money-off"), cashShiftOpen_ ? QStringLiteral("red") : QStringLiteral("green"));
        // The transaction button exists only while a shift is open, and since tap() checks the
        // shown keys, its key is ignored at other times.
        if (cashShiftOpen_)
            cashRows << row(QStringLiteral("add_transaction"), QStringLiteral("add_transaction"),
                            QStringLiteral("swap"), QStringLiteral("orange"));
        if (reports)
            cashRows << row(QStringLiteral("cash_drawer"), QStringLiteral("cash_drawer"),
                            QStringLiteral("table"), QStringLiteral("blueGrey"));
        generalRows << row(QStringLiteral("staff"), QStringLiteral("staff"), QStringLiteral("qr"),
                           QStringLiteral("primary"));
        generalRows << row(QStringLiteral("finance"), QStringLiteral("finance"), QStringLiteral("search"),
                           QStringLiteral("green"));
        if (reports)
            generalRows << row(QStringLiteral("summary"), QStringLiteral("summary"),
                               QStringLiteral("discount"), QStringLiteral("orange"));
    }
    if (level <= kManager)
        generalRows << row(QStringLiteral("salesTaxReport"), QStringLiteral("sales_tax_report"),
                           QStringLiteral("discount"), QStringLiteral("blueGrey"));
    // A missing user counts as kKds, so neither this button nor the kitchen button below is shown
    // then.
    if (level < kKds)
        generalRows << row(QStringLiteral("printer"), QStringLiteral("printer"), QStringLiteral("print"),
                           QStringLiteral("blue"));
    // These five rows depend on no level, so signing out and updating the data stay possible even
    // when the session has lost its user.
    generalRows << row(QStringLiteral("notifications"), QStringLiteral("notifications"),
                       QStringLiteral("check"), QStringLiteral("accent"))
                << row(QStringLiteral("language"), QStringLiteral("language"), QStringLiteral("language"),
                       QStringLiteral("primary"))
                << row(QStringLiteral("clear_cache_data"), QStringLiteral("clear_cache_data"),
                       QStringLiteral("delete"), QStringLiteral("orange"))
                << row(QStringLiteral("update_data"), QStringLiteral("update_data"),
                       QStringLiteral("refresh"), QStringLiteral("green"))
                << row(QStringLiteral("sign_out"), QStringLiteral("sign_out"), QStringLiteral("close"),
                       QStringLiteral("red"));
    otherRows << row(QStringLiteral("more"), QStringLiteral("more"), QStringLiteral("more"),
                     QStringLiteral("blueGrey"));
    if (level < kKds)
        otherRows << row(QStringLiteral("kitchen"), QStringLiteral("kitchen"), QStringLiteral("table"),
                         QStringLiteral("green"));
    // Owners and managers keep the shop's menu, floor and staff in the server's web back office.
    if (level <= kManager && service_ && !service_->backOfficeAddress().isEmpty())
        otherRows << row(QStringLiteral("web_back_office"), QStringLiteral("web_back_office"),
                         QStringLiteral("table"), QStringLiteral("primary"));
    otherRows << row(QStringLiteral("contact_us"), QStringLiteral("contact_us"), QStringLiteral("person"),
                     QStringLiteral("blue"));

    // All four groups are replaced before changed goes out, so a listener to that signal does not
    // read a mix of old and new rows.
    shop_.setRows(shopRows);
    cash_.setRows(cashRows);
    general_.setRows(generalRows);
    other_.setRows(otherRows);
    emit changed();
}

QStringList SettingsController::shownKeys() const {
    QStringList keys;
    for (const RowModel* m : {&shop_, &cash_, &general_, &other_})
        for (const QVariantMap& r : m->rows()) keys << r.value(QStringLiteral("key")).toString();
    return keys;
}

void SettingsController::setLoading(bool on) {
    if (loading_ == on) return;
    loading_ = on;
    emit changed();
}

void SettingsController::tap(const QString& key) {
    // Apart from the missing wiring, this drops taps during a sign-out or drawer run, and keys
    // whose button is not shown to this user.
    if (!service_ || !shell_ || busy_ || !shownKeys().contains(key)) return;
    if (key == QLatin1String("profile")) return emit dialogRequested(QStringLiteral("shopInfo"), {});
    // These keys go out as a signal with the name of the view to open and the shift state. The
    // names differ from the keys: "finance" asks for "History" and "summary" for "Report".
    static const QHash<QString, QString> backOffice = {
        {QStringLiteral("cashShift"), QStringLiteral("CashShift")},
        {QStringLiteral("add_transaction"), QStringLiteral("Transaction")},
        {QStringLiteral("summary"), QStringLiteral("Report")},
        {QStringLiteral("finance"), QStringLiteral("History")},
        {QStringLiteral("notifications"), QStringLiteral("Notifications")}};
    if (backOffice.contains(key)) return emit backOfficeRequested(backOffice.value(key), cashShiftOpen_);
    if (key == QLatin1String("cash_drawer")) {
        // The controller is passed as a parameter because the lambda object is gone when the
        // coroutine resumes. The dropped task runs on by itself, and busy_ keeps a second one from
        // starting.
        [](SettingsController* self) -> QCoro::Task<> { co_await self->runOpenDrawers(); }(this);
        return;
    }
    if (key == QLatin1String("language")) return emit dialogRequested(QStringLiteral("language"), {});
    if (key == QLatin1String("web_back_office")) return emit openUrlRequested(service_->backOfficeAddress());
    if (key == QLatin1String("contact_us")) return emit dialogRequested(QStringLiteral("contact"), {});
    if (key == QLatin1String("clear_cache_data")) {
        // Loading stays on while the dialog is open; clearDataClosed() ends it, whether or not
        // anything was cleared.
        setLoading(true);
        return emit dialogRequested(QStringLiteral("clearData"), {});
    }
    if (key == QLatin1String("update_data")) {
        // Not switched off again in this branch, which ends by sending the user to the login
        // screen.
        setLoading(true);
        service_->updateData();
        shell_->routePushAndRemoveUntil(Screens::Login);
        return;
    }
    if (key == QLatin1String("sign_out")) {
        [](SettingsController* self) -> QCoro::Task<> { co_await self->runSignOut(); }(this);
        return;
    }
    const std::optional<Screens::Screen> screen = screenOf(key);
    // The keys that build() makes are all handled above or known to screenOf(). A new row with
    // neither would end here with just a log line.
    if (!screen) {
        qCInfo(lcSettingsHub) << "no screen for" << key;
        return;
    }
    QVariantMap properties;
    if (key == QLatin1String("kitchen")) properties[QStringLiteral("openedFromSettings")] = true;
    shell_->push(*screen, properties);
}

QCoro::Task<> SettingsController::runSignOut() {
    // busy_ is tested and then set with no await in between, so two sign-outs cannot overlap, nor
    // can a sign-out and a drawer run.
    if (!service_ || !shell_ || busy_) co_return;
    busy_ = true;
    QPointer<SettingsController> self(this);
    SettingsService* service = service_;
    AppShell* shell = shell_;
    const bool ended = co_await service->signOut();
    // If the controller was destroyed during the await, its members are gone too, so busy_ must
    // not be reset.
    if (!self) co_return;
    busy_ = false;
    if (ended) {
        shell->routePushAndRemoveUntil(Screens::Login);
    } else {
        // The server refused: the session stays, and the user is told why nothing happened.
        shell->showScaffoldMessage(AppShell::red(), shell->tr(QStringLiteral("failed")), 2000);
    }
}

QCoro::Task<> SettingsController::runOpenDrawers() {
    if (!printers_ || !shell_ || busy_) co_return;
    busy_ = true;
    QPointer<SettingsController> self(this);
    PrinterSetupService* printers = printers_;
    AppShell* shell = shell_;
    bool opened = false;
    // The returned list lives in the coroutine's frame until the loop ends, so p stays valid
    // across each await.
    for (const PosPrinter& p : printers->savedPrinters()) {
        // openDrawer() reports true at once for a printer whose drawer role is off. Without this
        // line such a printer would count as a success although no drawer was pulsed.
        if (!p.openDrawer) continue;
        const bool pulsed = co_await printers->openDrawer(p);
        // One delivered pulse is enough: the results false, true, false give the success message.
        // The call stands before the "or", so the remaining drawers are still tried after a
        // success.
        opened = opened || pulsed;
    }
    if (!self) co_return;
    busy_ = false;
    // When no saved printer has the drawer role, opened stays false and the user sees the failure
    // message.
    if (opened)
        shell->showScaffoldMessage(AppShell::green(),
                                   shell->tr(QStringLiteral("success")) + QStringLiteral(" !"));
    else
        shell->showScaffoldMessage(AppShell::red(), shell->tr(QStringLiteral("failed")), 2000);
}

// Flips the remembered state without asking the session, so it has to be called exactly once for
// each opening or closing. A second call would offer "Open_cash_shift" during an open shift.
void SettingsController::cashShiftChanged() {
    cashShiftOpen_ = !cashShiftOpen_;
    build();
}

// Only reports the success: no row depends on the transactions, so nothing is rebuilt.
void SettingsController::transactionAdded() {
    if (shell_)
        shell_->showScaffoldMessage(AppShell::green(),
                                    shell_->tr(QStringLiteral("success")) + QStringLiteral(" !"));
}

void SettingsController::clearDataClosed(bool cleared) {
    if (cleared && shell_)
        shell_->showScaffoldMessage(AppShell::green(),
                                    shell_->tr(QStringLiteral("success")) + QStringLiteral(" !"));
    // Runs for a cancelled dialog too; otherwise the loading state set by tap() would stay on.
    setLoading(false);
}

}  // namespace pos
