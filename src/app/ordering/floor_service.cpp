/*
 * Holds the registered FloorService in a QPointer, so instance() gives null after its destruction.
 */
#include "app/ordering/floor_service.h"

#include <QPointer>

namespace pos {

namespace {
QPointer<FloorService> g_floor;
}

void FloorService::set(FloorService* service) {
    g_floor = service;
}

FloorService* FloorService::instance() {
    return g_floor.data();
}

}  // namespace pos
