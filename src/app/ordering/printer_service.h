#pragma once

// The printers saved on this device, as the ordering screens print through them.

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>

#include "core/order.h"

namespace pos {

class PrinterService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // At least one printer is saved ("globalPrinter" not empty).
    virtual bool hasPrinter() const = 0;
    // Every line goes on the kitchen ticket (otherwise only product type 1 lines).
    virtual bool printOrderTicket() const = 0;
    // The kitchen ticket of `lines` on every ticket printer, headed by `title` when given (a
    // cancel or a move). True when a printer took it.
    virtual QCoro::Task<bool> printTicket(Order order, std::vector<CartItem> lines, QString title = {}) = 0;
    // One receipt copy on every receipt printer. True when a printer took it.
    virtual QCoro::Task<bool> printReceipt(Order order) = 0;
};

}  // namespace pos
