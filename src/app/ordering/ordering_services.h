#pragma once

// The services of the ordering screens, built in main() (or a test's main) and handed to QML
// as the singleton "Services"; a screen wires each controller to only the ones it uses.

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include "app/common/singletons.h"
#include "app/ordering/cart_service.h"
#include "app/ordering/catalog_service.h"
#include "app/ordering/order_sender.h"
#include "app/ordering/printer_service.h"

namespace pos {

class OrderingServices : public QObject, public SingleInstance<OrderingServices> {
    Q_OBJECT
    Q_PROPERTY(pos::CartService* cart READ cart CONSTANT)
    Q_PROPERTY(pos::CatalogService* catalog READ catalog CONSTANT)
    Q_PROPERTY(pos::OrderSender* sender READ sender CONSTANT)
    Q_PROPERTY(pos::PrinterService* printers READ printers CONSTANT)

public:
    OrderingServices(CartService* cart, CatalogService* catalog, OrderSender* sender,
                     PrinterService* printers, QObject* parent = nullptr)
        : QObject(parent), cart_(cart), catalog_(catalog), sender_(sender), printers_(printers) {}

    CartService* cart() const { return cart_; }
    CatalogService* catalog() const { return catalog_; }
    OrderSender* sender() const { return sender_; }
    PrinterService* printers() const { return printers_; }

    // set() and instance() (SingleInstance): the instance QML gets; set before the engine loads, cleared
    // after it is gone.

private:
    QPointer<CartService> cart_;
    QPointer<CatalogService> catalog_;
    QPointer<OrderSender> sender_;
    QPointer<PrinterService> printers_;
};

struct OrderingServicesForeign : QmlSingleton<OrderingServices> {
    Q_GADGET
    QML_FOREIGN(pos::OrderingServices)
    QML_NAMED_ELEMENT(Services)
    QML_SINGLETON
};

}  // namespace pos
