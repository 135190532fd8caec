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

class OrderSender : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // The server's copy of an order. Throws pos::Error when it cannot be fetched.
    virtual QCoro::Task<Order> fetchOrder(std::int64_t id) = 0;
    // Uploads the whole order and returns the saved one (lines marked saved, the server's id).
    // An upload that gets no answer is queued and returns the order as kept on this device.
    // Throws pos::Error when the server refuses it.
    virtual QCoro::Task<Order> upsertOrder(Order order) = 0;
    // PATCH of the given keys; false when refused.
    virtual QCoro::Task<bool> patchOrderKeys(Order order, std::vector<std::string> keys) = 0;
    // A staff notification (type 1: an order for the kitchen), started without waiting.
    virtual void postNotification(QString title, QString message, int type) = 0;
};

}  // namespace pos
