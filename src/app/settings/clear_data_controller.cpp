/*
 * Holds the ticks of the clear-data dialog and turns them into one clearData() call. open() resets
 * the state, toggle() changes it, and clear() either runs at once or stops at a warning that
 * confirmLoss() has to answer. The ticks and the rows share the order of kKeys.
 */
#include "app/settings/clear_data_controller.h"

#include "app/common/app_localizations.h"
#include "core/format.h"

namespace pos {

namespace {
// The options in the dialog's order.
const QStringList kKeys = {QStringLiteral("order_data"), QStringLiteral("general_data"),
                           QStringLiteral("all_cache"), QStringLiteral("unsaved_order"),
                           QStringLiteral("closed_order")};
// Positions in kKeys. toggle() and run() also use 0, 1 and 3 directly, so a new order of the keys
// means changing all of these together.
constexpr int kAllCache = 2;
constexpr int kClosedOrder = 4;
}  // namespace

ClearDataController::ClearDataController(QObject* parent)
    : QObject(parent),
      options_({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("description"),
                QStringLiteral("ticked")}),
      checked_(kKeys.size(), false) {}

bool ClearDataController::canClear() const {
    return checked_.contains(true);
}

QString ClearDataController::modeNotice() const {
    if (!session_ || !shell_) return {};
    return shell_->tr(session_->appMode() == AppMode::live ? QStringLiteral("clear_mode_live")
                                                           : QStringLiteral("clear_mode_training"));
}

bool ClearDataController::checked(const QString& key) const {
    const qsizetype i = kKeys.indexOf(key);
    return i >= 0 && checked_[i];
}

QString ClearDataController::allCacheDescription(double size) const {
    if (!shell_) return {};
    // The limit itself still counts as small: 1000 is shown as 1000, while 2500 is divided to 2.5
    // and gets the other unit text.
    const bool large = size > 1000;
    const double shown = large ? size / 1000 : size;
    const QString locale = shell_->localizations() ? shell_->localizations()->code() : QStringLiteral("en");
    return shell_->tr(QStringLiteral("all_cache_desc1")) + QLatin1Char(' ') +
           QString::fromStdString(numberFormat(shown, locale.toStdString())) + QLatin1Char(' ') +
           shell_->tr(large ? QStringLiteral("all_cache_desc3") : QStringLiteral("all_cache_desc2"));
}

void ClearDataController::open() {
    checked_.fill(false);
    lossWarning_.clear();
    // The estimate is taken once per opening and kept as text, so rebuilding after a tap does not
    // ask for it again.
    allCacheText_ = allCacheDescription(service_ ? service_->cacheSizeEstimate() : 0);
    rebuild();
}

void ClearDataController::rebuild() {
    QList<QVariantMap> rows;
    for (qsizetype i = 0; i < kKeys.size(); ++i) {
        const QString& key = kKeys[i];
        const QString description = i == kAllCache ? allCacheText_
                                    : shell_       ? shell_->tr(key + QStringLiteral("_desc"))
                                                   : QString();
        rows << QVariantMap{{QStringLiteral("key"), key},
                            {QStringLiteral("name"), shell_ ? shell_->tr(key) : key},
                            {QStringLiteral("description"), description},
                            {QStringLiteral("ticked"), checked_[i]}};
    }
    options_.setRows(rows);
    emit changed();
}

void ClearDataController::toggle(int row) {
    if (row < 0 || row >= kKeys.size()) return;
    if (row == kAllCache) {
        // "all_cache" carries the two preference groups with it.
        const bool on = !checked_[kAllCache];
        // The groups take the new state of "all_cache", not the inverse of their own: with only
        // the first one ticked, a tap leaves all three on.
        checked_[0] = checked_[1] = checked_[kAllCache] = on;
    } else {
        checked_[row] = !checked_[row];
    }
    // A changed choice voids the warning, so clear() has to count and ask again.
    lossWarning_.clear();
    rebuild();
}

void ClearDataController::clear() {
    if (!service_ || !session_ || !canClear()) return;
    const int queued = session_->queuedOrders();
    const int refused = session_->refusedOrders();
    if (checked_[kClosedOrder] && queued + refused > 0) {
        // Without a shell the bare total is the text, for example "3" for 2 queued and 1 refused.
        // It must not be empty, because confirmLoss() takes an empty warning as no question asked.
        lossWarning_ = shell_ ? shell_->tr(QStringLiteral("clear_queue_warning"))
                                    .arg(QString::number(queued), QString::number(refused))
                              : QString::number(queued + refused);
        emit changed();
        return;
    }
    run();
}

void ClearDataController::confirmLoss(bool remove) {
    // An answer counts only while a warning stands, so a repeated call does not clear a second
    // time.
    if (lossWarning_.isEmpty()) return;
    lossWarning_.clear();
    emit changed();
    if (remove) run();
}

void ClearDataController::run() {
    DataChoice choice;
    choice.orderData = checked_[0];
    choice.generalData = checked_[1];
    choice.allCache = checked_[kAllCache];
    choice.unsavedOrder = checked_[3];
    choice.closedOrder = checked_[kClosedOrder];
    service_->clearData(choice);
    emit cleared();
}

}  // namespace pos
