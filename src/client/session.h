/*
 * Holds the state that the screens and the services of one run share: mode and connection flags,
 * screen scale, the signed-in user, shop, order and cash shift, and lists such as tables and
 * printers. Readers get values or const references to the live members; writers go through
 * setters, and the change signals tell the screens when to read again. Several getters are derived
 * from other members and have no storage of their own, so they share the signal of the member they
 * depend on. The mutable references to the order and the cash shift are the exception, as writing
 * through them signals nothing.
 */
#pragma once

// The session values and shared lists of one run, owned by one object. Every value has a
// change signal; the simple ones are also properties for the screens.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/app_info.h"
#include "core/cash_shift.h"
#include "core/catalog.h"
#include "core/config.h"
#include "core/notification.h"
#include "core/order.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

// A QObject, so it cannot be copied and is passed by reference or pointer. List getters return
// references into the object: a later setter changes what they refer to, so code that suspends in
// a coroutine should take a copy before it waits.
class Session : public QObject {
    Q_OBJECT
    Q_PROPERTY(int apiTimeoutSeconds READ apiTimeoutSeconds WRITE setApiTimeoutSeconds NOTIFY
                   apiTimeoutSecondsChanged)
    Q_PROPERTY(bool online READ online NOTIFY apiTimeoutSecondsChanged)
    Q_PROPERTY(bool tokenRejected READ tokenRejected WRITE setTokenRejected NOTIFY tokenRejectedChanged)
    Q_PROPERTY(bool serviceChargeEnabled READ serviceChargeEnabled WRITE setServiceChargeEnabled NOTIFY
                   serviceChargeEnabledChanged)
    Q_PROPERTY(QString deviceSerialNumber READ deviceSerialNumber WRITE setDeviceSerialNumber NOTIFY
                   deviceSerialNumberChanged)
    Q_PROPERTY(QString currentPosId READ currentPosId WRITE setCurrentPosId NOTIFY currentPosIdChanged)
    // The Revenue Department's registration number of this POS (device preference
    // "revenue_pos_id"); slips print it as the POS id when it is set.
    Q_PROPERTY(QString revenuePosId READ revenuePosId WRITE setRevenuePosId NOTIFY revenuePosIdChanged)
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen NOTIFY screenScaleChanged)
    Q_PROPERTY(double baseFontSize READ baseFontSize NOTIFY screenScaleChanged)
    Q_PROPERTY(double largeFontSize READ largeFontSize NOTIFY screenScaleChanged)
    Q_PROPERTY(
        bool onlineIndicator READ onlineIndicator WRITE setOnlineIndicator NOTIFY onlineIndicatorChanged)
    Q_PROPERTY(bool connectionWasOnline READ connectionWasOnline WRITE setConnectionWasOnline NOTIFY
                   connectionWasOnlineChanged)
    Q_PROPERTY(
        bool offlineAlertOpen READ offlineAlertOpen WRITE setOfflineAlertOpen NOTIFY offlineAlertOpenChanged)
    Q_PROPERTY(bool queueUploadRunning READ queueUploadRunning WRITE setQueueUploadRunning NOTIFY
                   queueUploadRunningChanged)
    Q_PROPERTY(int queuedOrders READ queuedOrders WRITE setQueuedOrders NOTIFY queuedOrdersChanged)
    // Queued orders the server refused for good, kept aside on this device.
    Q_PROPERTY(int refusedOrders READ refusedOrders WRITE setRefusedOrders NOTIFY refusedOrdersChanged)
    Q_PROPERTY(bool showSpicy READ showSpicy WRITE setShowSpicy NOTIFY showSpicyChanged)
    Q_PROPERTY(bool fullScreenMode READ fullScreenMode WRITE setFullScreenMode NOTIFY fullScreenModeChanged)
    Q_PROPERTY(
        bool printOrderTicket READ printOrderTicket WRITE setPrintOrderTicket NOTIFY printOrderTicketChanged)
    Q_PROPERTY(
        bool notificationPollStarted READ notificationPollStarted NOTIFY notificationPollStartedChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY currentUserChanged)
    Q_PROPERTY(bool hasShop READ hasShop NOTIFY currentShopChanged)
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY currentOrderChanged)
    Q_PROPERTY(bool hasCashShift READ hasCashShift NOTIFY currentCashShiftChanged)
    Q_PROPERTY(bool training READ training NOTIFY appModeChanged)

public:
    // With no config given, a default AppConfig is used. A `parent` takes over deletion, as usual
    // for a QObject, so a Session that is a local or a member should be given none or be destroyed
    // before its parent.
    explicit Session(AppConfig config = {}, QObject* parent = nullptr);

    // There is no setter for the config: it is fixed at construction, and only the mode selects
    // what is taken from it.
    const AppConfig& config() const { return config_; }

    // APP_MODE and APP_API_HOST_SERVER change together; requests already under way keep the
    // base URL they were started with.
    AppMode appMode() const { return appMode_; }
    void setAppMode(AppMode mode);
    // Every mode other than live counts as training, so a mode added to AppMode is training until
    // this test says otherwise.
    bool training() const { return appMode_ != AppMode::live; }
    // Looked up from the config on each call and not stored, so it cannot disagree with the mode.
    // Code that must stay on one server through several requests should keep the returned string.
    QString apiHost() const { return QString::fromStdString(config_.apiHost(appMode_)); }

    int apiTimeoutSeconds() const { return apiTimeoutSeconds_; }
    void setApiTimeoutSeconds(int v);
    // The time-out doubles as the connection state: 0 means offline and any other value online.
    // With the initial 10 the session starts online. Setting it to 0 is therefore no way to ask
    // for an unlimited wait, and the `online` property relies on the time-out's signal.
    bool online() const { return apiTimeoutSeconds_ != 0; }
    bool tokenRejected() const { return tokenRejected_; }
    void setTokenRejected(bool v);
    bool serviceChargeEnabled() const { return serviceChargeEnabled_; }
    void setServiceChargeEnabled(bool v);
    QString deviceSerialNumber() const { return deviceSerialNumber_; }
    void setDeviceSerialNumber(const QString& v);
    QString currentPosId() const { return currentPosId_; }
    void setCurrentPosId(const QString& v);
    QString revenuePosId() const { return revenuePosId_; }
    void setRevenuePosId(const QString& v);
    // This and the two font sizes come from the one ScreenScale record, so they belong together
    // and share screenScaleChanged.
    bool isLargeScreen() const { return scale_.isLargeScreen; }
    double baseFontSize() const { return scale_.baseFontSize; }
    double largeFontSize() const { return scale_.largeFontSize; }
    void setScreenSize(double width, double height);
    bool onlineIndicator() const { return onlineIndicator_; }
    void setOnlineIndicator(bool v);
    bool connectionWasOnline() const { return connectionWasOnline_; }
    void setConnectionWasOnline(bool v);
    bool offlineAlertOpen() const { return offlineAlertOpen_; }
    void setOfflineAlertOpen(bool v);
    bool queueUploadRunning() const { return queueUploadRunning_; }
    void setQueueUploadRunning(bool v);
    int queuedOrders() const { return queuedOrders_; }
    void setQueuedOrders(int v);
    int refusedOrders() const { return refusedOrders_; }
    void setRefusedOrders(int v);
    bool showSpicy() const { return showSpicy_; }
    void setShowSpicy(bool v);
    bool fullScreenMode() const { return fullScreenMode_; }
    void setFullScreenMode(bool v);
    bool printOrderTicket() const { return printOrderTicket_; }
    void setPrintOrderTicket(bool v);
    bool notificationPollStarted() const { return notificationPollStarted_; }
    // The matching property has no WRITE, so screens can only read this flag and C++ code sets it.
    void setNotificationPollStarted(bool v);

    // Records.
    const std::optional<User>& currentUser() const { return currentUser_; }
    // An empty optional removes the user; hasUser then turns false and userName gives "". The
    // shop, order and cash shift setters take an optional in the same way.
    void setCurrentUser(std::optional<User> v);
    bool hasUser() const { return currentUser_.has_value(); }
    // Test for a value before dereferencing, since there may be no shop. slipContext does so and
    // falls back to a placeholder shop.
    const std::optional<Shop>& currentShop() const { return currentShop_; }
    void setCurrentShop(std::optional<Shop> v);
    bool hasShop() const { return currentShop_.has_value(); }
    // The order being edited. Use WorkingCopy to change it so every change is stored.
    const std::optional<Order>& currentOrder() const { return currentOrder_; }
    // Lets the order be changed in place without replacing it. No signal follows from that, so the
    // writer has to call notifyCurrentOrderChanged afterwards or the screens keep showing the old
    // state. Replacing or clearing the order ends the life of references taken to its contents.
    std::optional<Order>& currentOrderRef() { return currentOrder_; }
    void setCurrentOrder(std::optional<Order> v);
    // For use after a change through currentOrderRef, once the order is complete again, because
    // directly connected slots run before this returns.
    void notifyCurrentOrderChanged() { emit currentOrderChanged(); }
    bool hasOrder() const { return currentOrder_.has_value(); }
    const std::optional<CashShift>& currentCashShift() const { return currentCashShift_; }
    // As with the order, a write through this reference emits nothing by itself.
    std::optional<CashShift>& currentCashShiftRef() { return currentCashShift_; }
    void setCurrentCashShift(std::optional<CashShift> v);
    bool hasCashShift() const { return currentCashShift_.has_value(); }
    // The newest staff notification received, or none.
    const std::optional<PosNotification>& lastNotification() const { return lastNotification_; }
    // Stores without a signal, so code that wants the newest notification has to read it.
    void setLastNotification(std::optional<PosNotification> v) { lastNotification_ = std::move(v); }

    // The last update check's answer (empty until one succeeds).
    const AppInfo& appInfo() const { return appInfo_; }
    void setAppInfo(AppInfo info);

    // Shared lists.
    const std::optional<std::vector<Category>>& shopCategories() const { return shopCategories_; }
    // For categories and coupons alike, no value and an empty vector are two different states, so
    // test has_value() before looking at the size.
    void setShopCategories(std::optional<std::vector<Category>> v);
    const std::optional<std::vector<Coupon>>& shopCoupons() const { return shopCoupons_; }
    void setShopCoupons(std::optional<std::vector<Coupon>> v);
    const std::vector<Area>& globalAreas() const { return globalAreas_; }
    void setGlobalAreas(std::vector<Area> v);
    // Tables are grouped by area id. An area without an entry is not an error, so look it up with
    // find(); at() would throw for it.
    const std::map<std::int64_t, std::vector<ShopTable>>& globaltables() const { return globaltables_; }
    void setTables(std::int64_t areaId, std::vector<ShopTable> tables);
    void clearTables();
    // Saved printers as JSON objects (the printer record belongs to the printing module).
    const std::vector<Json>& globalPrinter() const { return globalPrinter_; }
    // Takes the whole list, replacing what was there. Changing one printer means reading all,
    // editing and setting all again, as editKey in the printer dispatch does. Saving to the
    // preferences is a separate step there.
    void setGlobalPrinter(std::vector<Json> v);
    // Keyed by the category id as a string, unlike the tables, whose key is a number.
    const std::map<std::string, std::vector<CategoryItem>>& globalCategoryItem() const {
        return globalCategoryItem_;
    }
    void setCategoryItems(const std::string& categoryId, std::vector<CategoryItem> items);
    const QStringList& removeOrderReasons() const { return removeOrderReasons_; }
    void appendRemoveOrderReason(const QString& reason);

    // The user's name as written in notifications ("" without a user).
    std::string userName() const { return currentUser_ ? currentUser_->name : std::string(); }
    // The current shop's settings (placeholder-free defaults when no shop is loaded).
    ShopSetting shopSetting() const { return currentShop_ ? currentShop_->setting : ShopSetting{}; }
    // Gives -1 when no shop is loaded, so callers that build a request or a key from it should
    // check hasShop first.
    std::int64_t shopId() const { return currentShop_ ? currentShop_->id : -1; }

signals:
    // Also the signal for `training`, which is derived from the mode.
    void appModeChanged();
    void appInfoChanged();
    // Also notifies `online`; a screen showing the connection state has no separate signal to wait
    // for.
    void apiTimeoutSecondsChanged();
    void tokenRejectedChanged();
    void serviceChargeEnabledChanged();
    void deviceSerialNumberChanged();
    void currentPosIdChanged();
    void revenuePosIdChanged();
    void screenScaleChanged();
    void onlineIndicatorChanged();
    void connectionWasOnlineChanged();
    void offlineAlertOpenChanged();
    void queueUploadRunningChanged();
    void queuedOrdersChanged();
    void refusedOrdersChanged();
    void showSpicyChanged();
    void fullScreenModeChanged();
    void printOrderTicketChanged();
    void notificationPollStartedChanged();
    // Also notifies `hasUser`; the shop, order and cash shift signals serve their own
    // has-properties in the same way.
    void currentUserChanged();
    void currentShopChanged();
    void currentOrderChanged();
    void currentCashShiftChanged();
    void shopCategoriesChanged();
    void shopCouponsChanged();
    void globalAreasChanged();
    void globaltablesChanged();
    void globalPrinterChanged();
    void globalCategoryItemChanged();
    void removeOrderReasonsChanged();

private:
    AppConfig config_;
    // Starting in live makes `training` false until setAppMode is called.
    AppMode appMode_ = AppMode::live;
    AppInfo appInfo_;
    int apiTimeoutSeconds_ = 10;
    bool tokenRejected_ = false;
    bool serviceChargeEnabled_ = true;
    QString deviceSerialNumber_;
    QString currentPosId_;
    QString revenuePosId_;
    // Computed for a 0 by 0 screen, so the scale getters have defined values before the first
    // setScreenSize.
    ScreenScale scale_ = setGlobalVariable(0, 0);
    // This and the next flag start as true, in line with the non-zero initial time-out, so a fresh
    // session looks online in all three.
    bool onlineIndicator_ = true;
    bool connectionWasOnline_ = true;
    bool offlineAlertOpen_ = false;
    bool queueUploadRunning_ = false;
    int queuedOrders_ = 0;
    int refusedOrders_ = 0;
    bool showSpicy_ = false;
    bool fullScreenMode_ = false;
    // Hot dishes go on the kitchen ticket unless this device was told the kitchen cooks from a
    // display ("printOrderTicket" in the preferences, kept across starts).
    bool printOrderTicket_ = true;
    bool notificationPollStarted_ = false;

    std::optional<User> currentUser_;
    std::optional<Shop> currentShop_;
    std::optional<Order> currentOrder_;
    std::optional<CashShift> currentCashShift_;
    std::optional<PosNotification> lastNotification_;
    std::optional<std::vector<Category>> shopCategories_;
    std::optional<std::vector<Coupon>> shopCoupons_;
    std::vector<Area> globalAreas_;
    std::map<std::int64_t, std::vector<ShopTable>> globaltables_;
    // Kept as raw JSON and not checked here. sessionPrinters turns it into records on each read,
    // which is where an unreadable entry is noticed.
    std::vector<Json> globalPrinter_;
    std::map<std::string, std::vector<CategoryItem>> globalCategoryItem_;
    QStringList removeOrderReasons_;
};

}  // namespace pos
