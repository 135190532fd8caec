#include "client/client.h"

#include <QDateTime>
#include <QStandardPaths>

#include "client/log.h"

namespace pos {

namespace {
QString resolveDataDir(const QString& given) {
    if (!given.isEmpty()) return given;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
}  // namespace

Client::Client(ClientOptions options, QObject* parent)
    : QObject(parent), nowMs_(std::move(options.nowMs)), session_(std::move(options.config)) {
    store_ = std::make_unique<LocalStore>(resolveDataDir(options.dataDir), options.secrets, this);
    api_ = std::make_unique<ApiClient>(session_, *store_);
    poller_ = std::make_unique<NotificationPoller>(*this);
    session_.setQueuedOrders(store_->queueSize());
    session_.setRefusedOrders(store_->refusedCount());
    connect(store_.get(), &LocalStore::queueChanged, &session_, &Session::setQueuedOrders);
    connect(store_.get(), &LocalStore::refusedChanged, &session_, &Session::setRefusedOrders);
    // Each mode has its own orders on the device, as it has its own server.
    connect(&session_, &Session::appModeChanged, store_.get(),
            [this] { store_->useMode(session_.training()); });
}

Client::~Client() = default;

std::int64_t Client::nowMs() const {
    return nowMs_ ? nowMs_() : QDateTime::currentMSecsSinceEpoch();
}

void Client::startDetached(QCoro::Task<void> task, const char* what) {
    auto wrapper = [](QCoro::Task<void> t, QString name) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            qCWarning(lcSession) << name << "failed:" << e.what();
        }
    };
    // The wrapper catches everything, so the started task may be dropped safely.
    wrapper(std::move(task), QString::fromLatin1(what));
}

ReadContext Client::readContext() const {
    ReadContext ctx;
    ctx.uploadsBase = config().uploadsBase;
    ctx.shop = session_.currentShop() ? &session_.currentShop()->setting : nullptr;
    return ctx;
}

}  // namespace pos
