/*
 * Holds the services object in a QPointer, so instance() returns null once that object is
 * destroyed.
 */
#include "app/ordering/ordering_services.h"

namespace pos {

namespace {
QPointer<OrderingServices> current;
}

void OrderingServices::set(OrderingServices* services) {
    current = services;
}

OrderingServices* OrderingServices::instance() {
    return current;
}

}  // namespace pos
