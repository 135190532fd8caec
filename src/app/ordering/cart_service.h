#pragma once

// The order being edited and its working copy on this device. Every edit goes through
// edit(), which writes the working copy at once, so a tap survives a crash or a power cut.

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>

#include "core/order.h"

namespace pos {

class CartService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using Edit = std::function<void(Order&, const EditContext&)>;
    using QObject::QObject;

    virtual std::optional<Order> currentOrder() const = 0;
    virtual void setCurrentOrder(std::optional<Order> order) = 0;
    // Applies `op` to currentOrder and writes its working copy. When `op` throws (pos::Error)
    // the order and the copy stay as they were and the error reaches the caller. Without a
    // current order nothing happens.
    virtual void edit(const Edit& op) = 0;
    // Writes the working copy of currentOrder as it is.
    virtual void saveWorkingCopy() = 0;
    // Now, the acting user and the shop settings, as the cart operations take them.
    virtual EditContext editContext() const = 0;
    // Merges the stored working copy of `order` into it and returns the result.
    virtual QCoro::Task<Order> mergeFromCache(Order order) = 0;
    // Drops the order's documents under "unSaveOrders/" and "tableOrders/" of its table.
    virtual void deleteLocalCopies(const Order& order) = 0;
    // The image cache of the menu pictures in memory (leaving the screen clears it).
    virtual void clearImageCache() {}

signals:
    void currentOrderChanged();
};

}  // namespace pos
