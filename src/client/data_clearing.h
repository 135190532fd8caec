#pragma once

// The data clearing operations of the settings screen and the sign-out steps.
//
// Orders waiting in the upload queue are sales not yet on the server: only the explicit
// "closed_order" choice removes them; every other wipe keeps the queue.

namespace pos {

class Client;

// Ends the session on this device: removes the saved token, clears the user and cash shift.
void dropSession(Client& c);
// Update data: removes every preference outside the kept-key list and every collection
// (except the queue), then ends the session; the token survives as a kept key.
void updateData(Client& c);

struct ClearDataChoice {
    bool orderData = false;     // "categories", "areas", "ordersHist", "coupons", "kitchen"
    bool generalData = false;   // "notifications", "waiters", "payments", "language", "selArea"
    bool allCache = false;      // every preference outside the kept-key list, every collection
    bool unsavedOrder = false;  // the working copies ("unSaveOrders" and below)
    bool closedOrder = false;   // the order queue
};
void clearData(Client& c, const ClearDataChoice& choice);

// The size shown next to "all_cache": twice the stored length of every preference outside
// the kept-key list plus twice collectionSize(), divided by 100.
double cacheSizeEstimate(Client& c);

}  // namespace pos
