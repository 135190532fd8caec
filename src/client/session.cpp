/*
 * Changes the session's values and announces the changes. Plain values go through assign and
 * signal only when they differ, while records, lists and the app info are replaced without a
 * comparison and signal every time. The member is written before the signal goes out, so a
 * directly connected slot already reads the new value. A slot that sets the same plain value again
 * causes no further signal, but one that sets a record again from that record's own signal would
 * loop.
 */
#include "client/session.h"

#include <utility>

#include "client/log.h"

namespace pos {

namespace {
// Stores the value and tells whether it changed. T is deduced from both arguments, so field and
// value must have the same type.
template <class T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

Session::Session(AppConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {}

void Session::setAppMode(AppMode mode) {
    // apiHost() and training() are worked out from the mode, so this one signal covers them too.
    if (assign(appMode_, mode)) emit appModeChanged();
}

void Session::setAppInfo(AppInfo info) {
    appInfo_ = std::move(info);
    qCDebug(lcSession) << "AppInfo object -> updated!";
    emit appInfoChanged();
}

void Session::setApiTimeoutSeconds(int v) {
    // online() depends on this value and shares the signal: going from 10 to 5 signals although
    // online() stays true.
    if (assign(apiTimeoutSeconds_, v)) emit apiTimeoutSecondsChanged();
}
void Session::setTokenRejected(bool v) {
    if (assign(tokenRejected_, v)) emit tokenRejectedChanged();
}
void Session::setServiceChargeEnabled(bool v) {
    if (assign(serviceChargeEnabled_, v)) emit serviceChargeEnabledChanged();
}
void Session::setDeviceSerialNumber(const QString& v) {
    if (assign(deviceSerialNumber_, v)) emit deviceSerialNumberChanged();
}
void Session::setCurrentPosId(const QString& v) {
    if (assign(currentPosId_, v)) emit currentPosIdChanged();
}
void Session::setRevenuePosId(const QString& v) {
    if (assign(revenuePosId_, v)) emit revenuePosIdChanged();
}
void Session::setScreenSize(double width, double height) {
    ScreenScale s = setGlobalVariable(width, height);
    // Compares the derived scale, not the width and height, so a resize that leaves these three
    // values as they were stays silent.
    if (s.isLargeScreen == scale_.isLargeScreen && s.baseFontSize == scale_.baseFontSize &&
        s.largeFontSize == scale_.largeFontSize)
        return;
    scale_ = s;
    emit screenScaleChanged();
}
void Session::setOnlineIndicator(bool v) {
    if (assign(onlineIndicator_, v)) emit onlineIndicatorChanged();
}
void Session::setConnectionWasOnline(bool v) {
    if (assign(connectionWasOnline_, v)) emit connectionWasOnlineChanged();
}
void Session::setOfflineAlertOpen(bool v) {
    if (assign(offlineAlertOpen_, v)) emit offlineAlertOpenChanged();
}
void Session::setQueueUploadRunning(bool v) {
    if (assign(queueUploadRunning_, v)) emit queueUploadRunningChanged();
}
void Session::setQueuedOrders(int v) {
    if (assign(queuedOrders_, v)) emit queuedOrdersChanged();
}
void Session::setRefusedOrders(int v) {
    if (assign(refusedOrders_, v)) emit refusedOrdersChanged();
}
void Session::setShowSpicy(bool v) {
    if (assign(showSpicy_, v)) emit showSpicyChanged();
}
void Session::setFullScreenMode(bool v) {
    if (assign(fullScreenMode_, v)) emit fullScreenModeChanged();
}
void Session::setPrintOrderTicket(bool v) {
    if (assign(printOrderTicket_, v)) emit printOrderTicketChanged();
}
void Session::setNotificationPollStarted(bool v) {
    if (assign(notificationPollStarted_, v)) emit notificationPollStartedChanged();
}

void Session::setCurrentUser(std::optional<User> v) {
    // An empty optional clears the user; hasUser() follows, as it reads the same member.
    currentUser_ = std::move(v);
    emit currentUserChanged();
}
void Session::setCurrentShop(std::optional<Shop> v) {
    currentShop_ = std::move(v);
    emit currentShopChanged();
}
void Session::setCurrentOrder(std::optional<Order> v) {
    // Replaces the whole order, so references into the old order's contents must not be kept
    // across this call.
    currentOrder_ = std::move(v);
    emit currentOrderChanged();
}
void Session::setCurrentCashShift(std::optional<CashShift> v) {
    currentCashShift_ = std::move(v);
    emit currentCashShiftChanged();
}
void Session::setShopCategories(std::optional<std::vector<Category>> v) {
    shopCategories_ = std::move(v);
    emit shopCategoriesChanged();
}
void Session::setShopCoupons(std::optional<std::vector<Coupon>> v) {
    shopCoupons_ = std::move(v);
    emit shopCouponsChanged();
}
void Session::setGlobalAreas(std::vector<Area> v) {
    globalAreas_ = std::move(v);
    emit globalAreasChanged();
}
void Session::setTables(std::int64_t areaId, std::vector<ShopTable> tables) {
    // Replaces the tables of this area and leaves other areas alone. An empty list keeps the
    // area's key in the map, unlike clearTables, which removes every key.
    globaltables_[areaId] = std::move(tables);
    emit globaltablesChanged();
}
void Session::clearTables() {
    globaltables_.clear();
    emit globaltablesChanged();
}
void Session::setGlobalPrinter(std::vector<Json> v) {
    globalPrinter_ = std::move(v);
    emit globalPrinterChanged();
}
void Session::setCategoryItems(const std::string& categoryId, std::vector<CategoryItem> items) {
    // Works like setTables, with one entry per category id, created on first use.
    globalCategoryItem_[categoryId] = std::move(items);
    emit globalCategoryItemChanged();
}
void Session::appendRemoveOrderReason(const QString& reason) {
    // Appends without looking for duplicates, so the same reason given twice is listed twice.
    removeOrderReasons_ << reason;
    emit removeOrderReasonsChanged();
}

}  // namespace pos
