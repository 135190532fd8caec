/*
 * Holds the process-wide kitchen service in a guarded pointer, which reads null once the service
 * is destroyed.
 */
#include "app/kitchen/kitchen_service.h"

#include <QPointer>

namespace pos {

namespace {
QPointer<KitchenService> g_kitchen;
}

void KitchenService::set(KitchenService* service) {
    g_kitchen = service;
}

KitchenService* KitchenService::instance() {
    return g_kitchen.data();
}

}  // namespace pos
