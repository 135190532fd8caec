/*
 * Keeps a growing list of staff notifications and turns it into display rows. Opening, refreshing
 * and scrolling lead to runFetch, which awaits one page from the service, stores it in list_ and
 * has rebuild recreate the rows. loading_ is shared by these paths, so a second request is refused
 * while one runs.
 */
#include "app/back_office/notification_controller.h"

#include <QLoggingCategory>

#include "core/format.h"

Q_LOGGING_CATEGORY(lcNotificationList, "qpos.notifications")

namespace pos {

NotificationController::NotificationController(QObject* parent)
    : ScreenController(parent),
      rows_({QStringLiteral("title"), QStringLiteral("message"), QStringLiteral("kitchen"),
             QStringLiteral("time")}) {}

void NotificationController::fetchNoti() {
    if (loading_) return;
    run(runFetch(false), "loading the notifications");
}

void NotificationController::scrolled(double ratio) {
    if (loading_ || ratio < 0.75) return;
    run(runFetch(true), "loading more notifications");
}

QCoro::Task<void> NotificationController::runFetch(bool more) {
    if (!service_) co_return;
    const Life life = this->life();
    QPointer<BackOfficeService> service = service_;
    loading_ = true;
    // page_ starts at 0, so the opening asks for page 0 and the first scroll to 75 % for page 1.
    if (more) ++page_;
    const int page = page_;
    emit changed();
    try {
        std::vector<PosNotification> got = co_await service->fetchNotificationsPage(page);
        if (!life) co_return;
        // Cleared only once the answer is here, so a failed refresh leaves the old entries on
        // show.
        if (!more) list_.clear();
        for (PosNotification& n : got) list_.push_back(std::move(n));
    } catch (const std::exception& e) {
        qCWarning(lcNotificationList) << "notifications not loaded:" << e.what();
        if (!life) co_return;
    }
    loading_ = false;
    rebuild();
    emit changed();
}

void NotificationController::rebuild() {
    const QString code = shell_ ? shell_->tr(QStringLiteral("material_code")) : QString();
    const std::string loc = code.isEmpty() ? std::string("en") : code.toStdString();
    QList<QVariantMap> out;
    // A time of 0 or less gives an empty text instead of a date around 1970.
    for (const PosNotification& n : list_)
        out << QVariantMap{{QStringLiteral("title"), QString::fromStdString(n.title)},
                           {QStringLiteral("message"), QString::fromStdString(n.message)},
                           {QStringLiteral("kitchen"), n.type == 1},
                           {QStringLiteral("time"), n.timeStamp > 0 ? QString::fromStdString(formatDate(
                                                                          n.timeStamp, kDateFormat, loc))
                                                                    : QString()}};
    rows_.setRows(std::move(out));
}

}  // namespace pos
