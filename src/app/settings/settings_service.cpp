#include "app/settings/settings_service.h"

namespace pos {

namespace {
QPointer<SettingsServices> current;
}

void SettingsServices::set(SettingsServices* services) {
    current = services;
}

SettingsServices* SettingsServices::instance() {
    return current;
}

}  // namespace pos
