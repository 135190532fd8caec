/*
 * Builds the parts of a client and wires them together by signals. Notices from the event stream
 * start the same reads as the polls, the store's queue and refusal counts flow into the session,
 * and a change of mode in the session switches the store. Work that nobody awaits goes through
 * startDetached, which logs its failure.
 */
#include "client/client.h"

#include <QDateTime>
#include <QStandardPaths>

#include "client/app_init.h"
#include "client/log.h"

namespace pos {

namespace {
QString resolveDataDir(const QString& given) {
    if (!given.isEmpty()) return given;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
}  // namespace

// The order of construction matters: the transport takes the session and the store, and the event
// stream takes the transport's network manager.
Client::Client(ClientOptions options, QObject* parent)
    : QObject(parent), nowMs_(std::move(options.nowMs)), session_(std::move(options.config)) {
    store_ = std::make_unique<LocalStore>(resolveDataDir(options.dataDir), options.secrets, this);
    api_ = std::make_unique<ApiClient>(session_, *store_);
    poller_ = std::make_unique<NotificationPoller>(*this);
    events_ = std::make_unique<EventStream>(api_->nam(), this);
    // Heard of a change: read it now, through the same calls as the polls. While the stream is
    // live the notification poll slows to a safety period.
    connect(events_.get(), &EventStream::changed, this, [this](const QString& topic) {
        // A prefix test, because the poll type follows the colon. Other topics, such as
        // "tables:4", start no read here.
        if (topic.startsWith(QLatin1String("notis:")))
            startDetached(poller_->pollOnce(), "notification read on a notice");
        else if (topic == QLatin1String("catalog"))
            startDetached(reloadCatalogue(), "catalogue read on a notice");
    });
    connect(events_.get(), &EventStream::resetAll, this, [this] {
        startDetached(poller_->pollOnce(), "notification read after a reset");
        startDetached(reloadCatalogue(), "catalogue read after a reset");
    });
    connect(events_.get(), &EventStream::liveChanged, poller_.get(), &NotificationPoller::setPushLive);
    // The signals below report later changes only, so the counts already on disk are copied once
    // by hand.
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
    // Captures nothing on purpose: parameters are moved into the coroutine's frame and live until
    // it ends, while captures would vanish with this local lambda when startDetached returns.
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

// Drops the bool answer, since startDetached takes only tasks without a result.
QCoro::Task<void> Client::reloadCatalogue() {
    co_await reloadCatalogueIfChanged(*this);
}

// Cheap to call on every tick: the stream returns at once when address, token and topics are
// unchanged, and reconnects when one differs, for instance after an area is added. A user without
// a token stops it.
void Client::followChanges() {
    const auto& user = session_.currentUser();
    const auto& shop = session_.currentShop();
    if (!user || !shop || user->apiToken.empty()) {
        events_->stop();
        return;
    }
    QStringList topics;
    for (const auto& area : session_.globalAreas()) topics << QStringLiteral("tables:%1").arg(area.id);
    topics << QStringLiteral("kitchen") << QStringLiteral("notis:%1").arg(poller_->pollType())
           << QStringLiteral("catalog");
    events_->follow(api_->url(QStringLiteral("%1/events").arg(shop->id)), QByteArray::fromStdString(user->apiToken),
                    topics);
}

// The shop pointer refers to the setting inside the session and is null without a shop. Use the
// context at once and do not keep it across a change of shop.
ReadContext Client::readContext() const {
    ReadContext ctx;
    ctx.uploadsBase = config().uploadsBase;
    ctx.shop = session_.currentShop() ? &session_.currentShop()->setting : nullptr;
    return ctx;
}

}  // namespace pos
