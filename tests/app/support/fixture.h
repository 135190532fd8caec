#pragma once

#include <QSignalSpy>
#include <QVariant>

#include "app/common/app_shell.h"
#include "app/kitchen/kitchen_service.h"
#include "app/ordering/floor_service.h"
#include "support/fake_backend.h"

namespace pos::test {

// A backend and a shell wired into a controller, with spies on what the shell is asked.
struct ShellSpies {
    explicit ShellSpies(AppShell& shell)
        : routes(&shell, &AppShell::replaceAllRequested),
          pushes(&shell, &AppShell::pushRequested),
          pops(&shell, &AppShell::popRequested),
          messages(&shell, &AppShell::messageRequested),
          alerts(&shell, &AppShell::alertRequested) {}

    QString lastRoute() const { return routes.isEmpty() ? QString() : routes.last().at(0).toString(); }
    QString lastPush() const { return pushes.isEmpty() ? QString() : pushes.last().at(0).toString(); }
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(1).toString(); }

    QSignalSpy routes, pushes, pops, messages, alerts;
};

template <class C>
void wire(C& controller, Backend* backend, AppShell* shell) {
    controller.setProperty("backend", QVariant::fromValue(backend));
    controller.setProperty("shell", QVariant::fromValue(shell));
}

// The kitchen display's controller takes its own service instead of the backend.
template <class C>
void wire(C& controller, KitchenService* service, AppShell* shell) {
    controller.setProperty("service", QVariant::fromValue(service));
    controller.setProperty("shell", QVariant::fromValue(shell));
}

// The floor plan's controller takes the session (the backend) and the floor's own service.
template <class C>
void wire(C& controller, Backend* backend, FloorService* service, AppShell* shell) {
    controller.setProperty("backend", QVariant::fromValue(backend));
    controller.setProperty("service", QVariant::fromValue(service));
    controller.setProperty("shell", QVariant::fromValue(shell));
}

}  // namespace pos::test
