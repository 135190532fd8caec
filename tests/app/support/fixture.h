#pragma once

#include <QSignalSpy>
#include <QVariant>

#include "app/common/app_shell.h"
#include "app/kitchen/kitchen_service.h"
#include "app/ordering/floor_service.h"
#include "support/fake_backend.h"
#include "support/fake_kitchen.h"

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

// The controller gets the session as well, from the fake backend's state or the client's.
template <class C>
void wire(C& controller, Backend* backend, SessionState* session, AppShell* shell) {
    controller.setProperty("backend", QVariant::fromValue(backend));
    controller.setProperty("session", QVariant::fromValue(session));
    controller.setProperty("shell", QVariant::fromValue(shell));
}

template <class C>
void wire(C& controller, FakeBackend* backend, AppShell* shell) {
    wire(controller, static_cast<Backend*>(backend), &backend->state, shell);
}

template <class C>
void wire(C& controller, KitchenService* service, SessionState* session, AppShell* shell) {
    controller.setProperty("service", QVariant::fromValue(service));
    controller.setProperty("session", QVariant::fromValue(session));
    controller.setProperty("shell", QVariant::fromValue(shell));
}

// The kitchen display's controller takes its own service instead of the backend.
template <class C>
void wire(C& controller, FakeKitchen* service, AppShell* shell) {
    wire(controller, static_cast<KitchenService*>(service), &service->state, shell);
}

// The floor plan's controller takes the session (the backend) and the floor's own service.
template <class C>
void wire(C& controller, Backend* backend, SessionState* session, FloorService* service, AppShell* shell) {
    controller.setProperty("backend", QVariant::fromValue(backend));
    controller.setProperty("session", QVariant::fromValue(session));
    controller.setProperty("service", QVariant::fromValue(service));
    controller.setProperty("shell", QVariant::fromValue(shell));
}

template <class C>
void wire(C& controller, FakeBackend* backend, FloorService* service, AppShell* shell) {
    controller.setProperty("backend", QVariant::fromValue(static_cast<Backend*>(backend)));
    controller.setProperty("session", QVariant::fromValue(static_cast<SessionState*>(&backend->state)));
    controller.setProperty("service", QVariant::fromValue(service));
    controller.setProperty("shell", QVariant::fromValue(shell));
}

}  // namespace pos::test
