#pragma once

// Sending an order to the server and telling the staff: the calls of save and send, the
// partial patches of the cart panel, and the staff notification.

#include <cstdint>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include "core/order.h"

namespace pos {

// What a save gave: the order as saved, and whether the server has it.
struct SavedOrder {
    Order order;
    // False when the request got no answer: the order waits in this device's queue and is
    // uploaded when the server can be reached.
    bool uploaded = true;
};

class OrderSender : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // The server's copy of an order. Throws pos::Error when it cannot be fetched.
    virtual QCoro::Task<Order> fetchOrder(std::int64_t id) = 0;
    // The newest version of an order that this device has sent towards the kitchen: the one
    // waiting in this device's queue when there is one (its ticket went out when it was kept),
    // else the server's copy; an order without lines when none was ever sent. Throws
    // pos::Error when the server's copy is needed and cannot be read.
    virtual QCoro::Task<Order> sentCopy(std::int64_t id) = 0;
    // Uploads the whole order and returns the saved one (lines marked saved, the server's id).
    // An upload that gets no answer is queued and returns the order as kept on this device,
    // not uploaded. Throws pos::Error when the server refuses it.
    virtual QCoro::Task<SavedOrder> upsertOrder(Order order) = 0;
    // PATCH of the given keys; false when refused.
    virtual QCoro::Task<bool> patchOrderKeys(Order order, std::vector<std::string> keys) = 0;
    // A staff notification (type 1: an order for the kitchen), started without waiting.
    virtual void postNotification(QString title, QString message, int type) = 0;
};

}  // namespace pos
