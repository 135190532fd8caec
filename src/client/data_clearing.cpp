/*
 * Removes local data at three depths: the login alone, all shop data, or the groups chosen by the
 * user. Preferences are removed key by key against fixed lists, and documents by whole
 * collections. The kept-key list of the store limits both the wipes and the size estimate.
 */
#include "client/data_clearing.h"

#include "client/client.h"
#include "client/log.h"

namespace pos {

void dropSession(Client& c) {
    c.prefs().remove("apiToken");
    c.session().setCurrentUser(std::nullopt);
    c.session().setCurrentCashShift(std::nullopt);
}

void updateData(Client& c) {
    c.store().wipeShopData();
    c.session().setCurrentUser(std::nullopt);
    c.session().setCurrentCashShift(std::nullopt);
}

void clearData(Client& c, const ClearDataChoice& choice) {
    static const QStringList orderKeys = {"categories", "areas", "ordersHist", "coupons", "kitchen"};
    static const QStringList generalKeys = {"notifications", "waiters", "payments", "language", "selArea"};
    PrefStore& p = c.prefs();
    for (const QString& key : p.allKeys()) {
        // The full cache choice overrides the two group choices. "collectionKeys" is passed over
        // because it holds the document store's own list of collections, which LocalStore writes
        // back whenever that list changes.
        if (choice.allCache) {
            if (!LocalStore::keptKeys().contains(key) && key != QLatin1String("collectionKeys"))
                p.remove(key);
        } else if ((choice.orderData && orderKeys.contains(key)) ||
                   (choice.generalData && generalKeys.contains(key))) {
            p.remove(key);
        }
    }
    if (choice.allCache) c.docs().deleteCollections({"orderQueue"});
    // These two go through LocalStore rather than the document store, because its deleteCollection
    // also announces the new queue counts.
    if (choice.unsavedOrder) c.store().deleteCollection("unSaveOrders");
    if (choice.closedOrder) c.store().deleteCollection("orderQueue");
    p.sync();
}

double cacheSizeEstimate(Client& c) {
    double prefs = 0;
    for (const QString& key : c.prefs().allKeys())
        if (!LocalStore::keptKeys().contains(key)) prefs += c.prefs().loadText(key).size();
    // Preferences of 300 characters and a collection size of 200 give (600 + 400) / 100 = 10.
    return (2 * prefs + 2 * c.docs().collectionSize()) / 100.0;
}

}  // namespace pos
