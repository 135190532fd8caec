#pragma once

// One client: the session values, the local store and the transport of a run, with the
// settings and the clock they were built with. Every server call takes a Client.

#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "client/api_client.h"
#include "client/event_stream.h"
#include "client/local_store.h"
#include "client/notification_api.h"
#include "client/session.h"
#include "core/config.h"

namespace pos {

struct ClientOptions {
    // The data folder; empty means the platform's application data folder.
    QString dataDir;
    AppConfig config;
    SecretBackend secrets = SecretBackend::automatic;
    // Wall clock in milliseconds since the epoch; the system clock when empty.
    std::function<std::int64_t()> nowMs;
};

class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(ClientOptions options, QObject* parent = nullptr);
    ~Client() override;

    Session& session() { return session_; }
    const Session& session() const { return session_; }
    LocalStore& store() { return *store_; }
    const LocalStore& store() const { return *store_; }
    PrefStore& prefs() { return store_->prefs(); }
    DocumentStore& docs() { return store_->docs(); }
    ApiClient& api() { return *api_; }
    // The staff-notification poll of this run.
    NotificationPoller& notifications() { return *poller_; }
    // The shop's change notices pushed by the server (event_stream.h).
    EventStream& events() { return *events_; }
    // Follows what the signed-in user's screens show (the tables of every area, the kitchen,
    // the user's notifications, the catalogue), or stops without a user or shop. The
    // connectivity tick calls it while the server answers.
    void followChanges();
    const AppConfig& config() const { return session_.config(); }

    std::int64_t nowMs() const;
    std::int64_t nowSeconds() const { return nowMs() / 1000; }

    // Keeps a task that nobody awaits alive and logs its failure, since an exception in a
    // task nobody awaits would be lost. `what` names it in the log.
    void startDetached(QCoro::Task<void> task, const char* what);

    // The read context of order-side records for the current shop.
    ReadContext readContext() const;

private:
    QCoro::Task<void> reloadCatalogue();

    std::function<std::int64_t()> nowMs_;
    Session session_;
    std::unique_ptr<LocalStore> store_;
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<NotificationPoller> poller_;
    std::unique_ptr<EventStream> events_;
    ShopSetting readShop_;
};

}  // namespace pos
