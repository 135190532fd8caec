// The settings' data operations on a filled local store, through the application's own
// service over libposclient: what each clear-data option, update data and sign-out remove,
// and what they keep (the kept keys, the orders waiting for upload and the refused ones).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/backend/client_session_state.h"
#include "app/backend/client_settings_service.h"
#include "client/client.h"
#include "client/support/run.h"
#include "support/fake_backend.h"

namespace pos::test {
namespace {

// The four key lists must not overlap: the tests below expect a key to be present exactly when its
// group is not being removed, so a key in two lists would get contradictory expectations.
const QStringList kOrderKeys = {"categories", "areas", "ordersHist", "coupons", "kitchen"};
const QStringList kGeneralKeys = {"notifications", "waiters", "payments", "language", "selArea"};
// Kept by every clearing; "lastUser" and "posId" are neither kept nor in an option group.
const QStringList kKeptKeys = {"apiToken", "serialNumber", "printer", "remember", "email", "lastShop"};
const QStringList kOtherKeys = {"lastUser", "posId"};

// Each test starts with a fresh client on its own temporary folder, already filled. The checks
// then read the preferences, documents and queue straight from the client, so they do not depend
// on what the service reports.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() {
        ClientOptions o;
        o.dataDir = dir.path();
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        service = std::make_unique<ClientSettingsService>(*client);
        state = std::make_unique<ClientSessionState>(*client);
        fill();
    }

    // Runs once in the constructor and again for each clear-data case. Saving a key or document
    // twice leaves one of it, but the queue grows with each call, so callers that count it must
    // clear first.
    void fill() {
        PrefStore& p = client->prefs();
        // Each value is its key with "-value" added; the size test below relies on this length.
        for (const QStringList* keys : {&kOrderKeys, &kGeneralKeys, &kKeptKeys, &kOtherKeys})
            for (const QString& k : *keys) p.saveToPref(k, k + QStringLiteral("-value"));
        DocumentStore& d = client->docs();
        const ShopTable table = makeTable(5, "T5");
        Order working = Order::init(-1, table, "Hall");
        // Two working copies go into two tables' collections, under ids -1 and -2, so a clearing
        // that reached just one table would leave a count of 1.
        d.saveDocument(LocalStore::unSaveOrders(5), working.toJson(), -1);
        d.saveDocument(LocalStore::unSaveOrders(6), working.toJson(), -2);
        Order server = makeOrder(40, table);
        d.saveDocument(LocalStore::tableOrders(5), server.toJson(), 40);
        Order waiting = Order::init(client->store().nextLocalOrderId(), table, "Hall");
        // One order waits for upload and one is refused, so the two counts can be checked apart.
        client->store().enqueue(waiting);
        client->store().keepRefused(server.toJson());
    }

    bool has(const QString& key) const { return client->prefs().contains(key); }
    std::size_t docs(const std::string& collection) const {
        return client->docs().countDocuments(collection);
    }

    // Members are destroyed in reverse order: the service and state go before the client they
    // refer to, and the client before the folder that holds its files.
    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSettingsService> service;
    std::unique_ptr<ClientSessionState> state;
};

TEST_F(SettingsStoreTest, EachClearDataOptionRemovesItsPartAndKeepsTheRest) {
    struct Case {
        const char* name;
        DataChoice choice;
        QStringList removedKeys;
        bool workingCopiesGo, tableCopiesGo, queueGoes;
    };
    // All cache still leaves the queue alone; the closed orders option is the one that empties it,
    // refused orders included.
    const Case cases[] = {
        {"order data", {.orderData = true}, kOrderKeys, false, false, false},
        {"general data", {.generalData = true}, kGeneralKeys, false, false, false},
        {"all cache",
         {.orderData = true, .generalData = true, .allCache = true},
         kOrderKeys + kGeneralKeys + kOtherKeys,
         true,
         true,
         false},
        {"unsaved orders", {.unsavedOrder = true}, {}, true, false, false},
        {"closed orders", {.closedOrder = true}, {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes everything, the queue too, before filling again. Without this the order left by
        // the previous case would stay and the queue would hold 2.
        service->clearData({.orderData = true,
                            .generalData = true,
                            .allCache = true,
                            .unsavedOrder = true,
                            .closedOrder = true});
        fill();
        ASSERT_EQ(client->store().queueSize(), 1);
        ASSERT_EQ(client->store().refusedCount(), 1);
        service->clearData(c.choice);
        // Goes through all four lists, so a key removed by mistake fails as surely as one left
        // behind.
        for (const QStringList* keys : {&kOrderKeys, &kGeneralKeys, &kKeptKeys, &kOtherKeys})
            for (const QString& k : *keys) EXPECT_EQ(has(k), !c.removedKeys.contains(k)) << k.toStdString();
        EXPECT_EQ(docs(LocalStore::unSaveOrders(5)) + docs(LocalStore::unSaveOrders(6)),
                  c.workingCopiesGo ? 0u : 2u);
        EXPECT_EQ(docs(LocalStore::tableOrders(5)), c.tableCopiesGo ? 0u : 1u);
        EXPECT_EQ(client->store().queueSize(), c.queueGoes ? 0 : 1);
        EXPECT_EQ(client->store().refusedCount(), c.queueGoes ? 0 : 1);
        // The state reports 1 with one order waiting and one refused, so refused orders are not
        // part of this number.
        EXPECT_EQ(state->queuedOrders(), c.queueGoes ? 0 : 1);
    }
}

TEST_F(SettingsStoreTest, SizeEstimateCountsWhatAllCacheWouldRemove) {
    const double before = service->cacheSizeEstimate();
    EXPECT_GT(before, 0);
    // A kept key does not count; any other one does, twice its length, over 100.
    client->prefs().saveToPref("printer", QString(5000, QLatin1Char('x')));
    EXPECT_DOUBLE_EQ(service->cacheSizeEstimate(), before);
    // The old value "selArea-value" has 13 characters and the new one 5013. The 5000 added count
    // double, 10000, and divided by 100 raise the estimate by 100.
    client->prefs().saveToPref("selArea",
                               QString(5000 + QStringLiteral("selArea-value").size(), QLatin1Char('x')));
    EXPECT_DOUBLE_EQ(service->cacheSizeEstimate(), before + 100);
}

TEST_F(SettingsStoreTest, UpdateDataKeepsTheTokenAndTheOrdersWaitingForUpload) {
    client->session().setCurrentUser(makeUser(kCashier));
    service->updateData();
    EXPECT_FALSE(client->session().currentUser());
    for (const QString& k : kKeptKeys) EXPECT_TRUE(has(k)) << k.toStdString();
    for (const QString& k : kOrderKeys + kGeneralKeys + kOtherKeys) EXPECT_FALSE(has(k)) << k.toStdString();
    EXPECT_EQ(docs(LocalStore::unSaveOrders(5)), 0u);
    EXPECT_EQ(docs(LocalStore::tableOrders(5)), 0u);
    EXPECT_EQ(client->store().queueSize(), 1);
    EXPECT_EQ(client->store().refusedCount(), 1);
}

TEST_F(SettingsStoreTest, SignOutOfflineEndsTheSessionHere) {
    client->session().setCurrentUser(makeUser(kCashier));
    client->session().setApiTimeoutSeconds(0);
    // Signing out has to succeed without an answer from the server.
    EXPECT_TRUE(run(service->signOut()));
    EXPECT_FALSE(client->session().currentUser());
    // Clearing and update data keep the token; sign-out is the operation that removes it.
    EXPECT_FALSE(has("apiToken"));
    EXPECT_EQ(client->store().queueSize(), 1);
}

}  // namespace
}  // namespace pos::test
