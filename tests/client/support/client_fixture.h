#pragma once

// A client over a temporary data folder, pointed at a server base URL, with a settable clock.

#include <cstdint>
#include <memory>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include "client/client.h"
#include "core/user.h"

namespace pos::test {

struct TestClient {
    explicit TestClient(const std::string& apiBase = "http://127.0.0.1:9/api/v3/") { init(apiBase); }
    // With the data folder made from `dirTemplate` (see QTemporaryDir).
    TestClient(const std::string& apiBase, const QString& dirTemplate) : dir(dirTemplate) { init(apiBase); }

    // A data folder template in memory (/dev/shm) where the machine has one: long randomized
    // runs test the store's logic, and would otherwise spend their time waiting for flushes.
    static QString memoryDirTemplate() {
        const QString base =
            QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return base + QStringLiteral("/qpos-test-XXXXXX");
    }

    // With the training mode's server apart from the live one's.
    TestClient(const std::string& liveBase, const std::string& trainingBase) { init(liveBase, trainingBase); }

    void init(const std::string& apiBase, const std::string& trainingBase = {}) {
        ClientOptions o;
        o.dataDir = dir.path();
        o.config.liveApiHost = apiBase;
        o.config.trainingApiHost = trainingBase.empty() ? apiBase : trainingBase;
        o.config.scbLive.baseUrl = apiBase + "sandbox/scb/";
        o.config.walletLive.baseUrl = apiBase + "sandbox/wallet";
        o.secrets = SecretBackend::file;
        o.nowMs = [this] { return now; };
        client = std::make_unique<Client>(std::move(o));
    }

    Client& operator*() { return *client; }
    Client* operator->() { return client.get(); }

    // Logs a user in without a server call.
    void signIn(int level = kManager, std::int64_t shopId = 1, std::string token = "tok-secret-123") {
        User u;
        u.id = 7;
        u.shopId = shopId;
        u.name = "Ann";
        u.role = level == kStaff ? "staff" : level == kKds ? "kds" : "manager";
        u.level = level;
        u.apiToken = std::move(token);
        client->session().setCurrentUser(u);
    }
    void openShop(std::int64_t id = 1) {
        Shop s = Shop::placeholder();
        s.id = id;
        s.name = "Shop " + std::to_string(id);
        client->session().setCurrentShop(s);
    }

    QTemporaryDir dir;
    std::int64_t now = 1760000000000;
    std::unique_ptr<Client> client;
};

}  // namespace pos::test
